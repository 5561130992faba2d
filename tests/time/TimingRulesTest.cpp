#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/reflect/Registry.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts its calls and, at a chosen call, does one thing to itself.
class Ticker : public Component {
 public:
  enum class At { Nothing, Cancel, DestroyObject, DestroySelf, DestroyLater };
  int calls = 0;
  int routineSteps = 0;
  int tweenSteps = 0;
  int actAt = 0;
  At act = At::Nothing;
  float laterDelay = 0;
  int* tally = nullptr;  // outlives the ticker

  int chimes = 0;
  static void describe(Describer<Ticker>& d) { d.op("Tick", &Ticker::Tick).op("Chime", &Ticker::Ring); }
  void Ring() { ++chimes; }
  void Tick() {
    if (tally) ++*tally;
    if (++calls != actAt) return;
    switch (act) {
      case At::Nothing: break;
      case At::Cancel: cancelScheduled("Tick"); break;
      case At::DestroyObject: engine().destroy(&object()); break;
      case At::DestroySelf: engine().destroy(this); break;
      case At::DestroyLater: engine().destroy(&object(), laterDelay); break;
    }
  }
  void NotAnOperation() {}
  Routine EveryFrame(int* outside = nullptr) {
    for (;;) {
      co_await nextFrame();
      ++routineSteps;
      if (outside) ++*outside;
    }
  }
};

// Destroys its target object (or only the target's Ticker) in its update of a chosen frame.
class Reaper : public Component {
 public:
  Ref<SceneObject> target;
  bool componentOnly = false;
  int frame = -1;
  int updates = 0;
  static void describe(Describer<Reaper>& d) { d.field("target", &Reaper::target); }
  void onUpdate() override {
    if (++updates != frame || !target) return;
    if (componentOnly) engine().destroy(target->component<Ticker>());
    else engine().destroy(target.get());
  }
};

// A behaviour whose scheduled operation is a virtual of its base, registered once there
// (as the companions' decision tick is): each kind runs its own.
class Pulse : public Component {
 public:
  virtual void Beat() = 0;
  int beats = 0;
};
class Drum : public Pulse {
 public:
  static void describe(Describer<Drum>& d) { d.op("Beat", &Pulse::Beat); }
  void Beat() override { beats += 2; }
};

struct Timing : ::testing::Test {
  TestWorld w{[](TypeRegistry& r) {
    r.add<Ticker>("Ticker");
    r.add<Reaper>("Reaper");
    r.add<Drum>("Drum");
  }};
  Ticker* t = nullptr;
  void SetUp() override {
    // The reaper comes first, so its update runs before anything of the ticker's.
    w.loadScene(R"([
      {"name": "Reaper", "components": [{"type": "Reaper", "target": "Box"}]},
      {"name": "Box", "components": [{"type": "Ticker"}]}
    ])");
    t = w.comp<Ticker>("Box");
  }
  Ref<Ticker> ref() { return Ref<Ticker>(t); }
};

// The scheduler's rules, one row each: what is scheduled, how the clock runs, how many
// calls it gets.
TEST_F(Timing, ScheduledCallRules) {
  struct Case {
    const char* name;
    float delay;
    float period;  // < 0: a one-off call
    int times;     // how many times it is scheduled
    Ticker::At act;
    int actAt;
    float frame;   // one step of this many seconds...
    int steps;     // ...this many times
    int expected;
    bool warned;
  };
  const Case cases[] = {
      {"just before the delay: not yet", 0.2f, -1, 1, Ticker::At::Nothing, 0, 0.15f, 1, 0, false},
      {"just after the delay: fired", 0.2f, -1, 1, Ticker::At::Nothing, 0, 0.25f, 1, 1, false},
      {"a pending name scheduled again adds a call", 0.5f, -1, 2, Ticker::At::Nothing, 0, 1.0f, 1, 2, false},
      {"a negative delay fires at the next run", -3.0f, -1, 1, Ticker::At::Nothing, 0, 1 / 60.0f, 1, 1, false},
      {"a period too small to move the clock fires once a frame", 0.0f, 1e-30f, 1, Ticker::At::Nothing, 0, 1 / 60.0f,
       3, 3, false},
      {"a long frame fires every owed period", 0.1f, 0.1f, 1, Ticker::At::Nothing, 0, 1.0f, 1, 10, false},
      {"cancelled inside its own call: no owed period", 0.1f, 0.1f, 1, Ticker::At::Cancel, 3, 1.0f, 1, 3, false},
      {"object destroyed inside a call: no more calls", 0.1f, 0.1f, 1, Ticker::At::DestroyObject, 3, 1.0f, 1, 3,
       false},
      {"component destroyed inside a call: no more calls", 0.1f, 0.1f, 1, Ticker::At::DestroySelf, 3, 1.0f, 1, 3,
       false},
      {"a delayed destroy lets calls run until its time", 0.1f, 0.1f, 1, Ticker::At::DestroyLater, 1, 0.05f, 20, 3,
       false},
      {"a delay past the next half minute waits its time", 40.0f, -1, 1, Ticker::At::Nothing, 0, 1.0f, 39, 0, false},
      {"... and then fires", 40.0f, -1, 1, Ticker::At::Nothing, 0, 1.0f, 41, 1, false},
      {"long periods over long frames fire every owed period", 30.0f, 45.0f, 1, Ticker::At::Nothing, 0, 10.0f, 20,
       4, false},
      {"short periods over long frames too", 0.5f, 2.0f, 1, Ticker::At::Nothing, 0, 10.0f, 5, 25, false},
      {"an infinite delay is refused", kInf, -1, 1, Ticker::At::Nothing, 0, 1.0f, 5, 0, true},
      {"a NaN delay is refused", kNaN, -1, 1, Ticker::At::Nothing, 0, 1.0f, 5, 0, true},
      {"an infinite period is refused", 0.5f, kInf, 1, Ticker::At::Nothing, 0, 1.0f, 5, 0, true},
      {"a NaN first delay of a repeat is refused", kNaN, 0.5f, 1, Ticker::At::Nothing, 0, 1.0f, 5, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    t->act = c.act;
    t->actAt = c.actAt;
    t->laterDelay = 0.25f;
    const std::size_t warningsBefore = w.log().count("not a finite number of seconds");
    for (int i = 0; i < c.times; ++i) {
      if (c.period < 0) {
        t->schedule("Tick", c.delay);
      } else {
        t->scheduleRepeating("Tick", c.delay, c.period);
      }
    }
    int seen = 0;
    t->tally = &seen;
    for (int i = 0; i < c.steps; ++i) w.engine->step(c.frame);
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(w.log().count("not a finite number of seconds") - warningsBefore, c.warned ? 1u : 0u);
    if (c.act == Ticker::At::DestroyLater) {
      EXPECT_FALSE(w.obj("Box"));
    }
  }
}

// C++ callers name the operation by its member function; the name string stays for data.
TEST_F(Timing, TypedScheduleFindsTheRegisteredOperation) {
  t->schedule(&Ticker::Tick, 0.1f);
  t->scheduleRepeating(&Ticker::Tick, 0.5f, 0.5f);
  EXPECT_TRUE(t->isScheduled(&Ticker::Tick));
  EXPECT_TRUE(t->isScheduled("Tick"));
  w.run(1.05f);
  EXPECT_EQ(t->calls, 3);
  t->cancelScheduled(&Ticker::Tick);
  EXPECT_FALSE(t->isScheduled());
  t->schedule(&Ticker::NotAnOperation, 0.1f);
  EXPECT_FALSE(t->isScheduled());
  EXPECT_TRUE(w.log().contains("not a registered operation"));
}

// A call scheduled by member is the call of the operation's registered name (which need not
// be the member's): cancelling or asking by either form sees it.
TEST_F(Timing, MemberAndNameAreOneCall) {
  struct Case {
    bool scheduleByMember, cancelByMember;
  };
  for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "schedule by " << (c.scheduleByMember ? "member" : "name") << ", cancel by "
                                    << (c.cancelByMember ? "member" : "name"));
    t->chimes = 0;
    if (c.scheduleByMember) t->schedule(&Ticker::Ring, 0.1f);
    else t->schedule("Chime", 0.1f);
    EXPECT_TRUE(t->isScheduled("Chime"));
    EXPECT_TRUE(t->isScheduled(&Ticker::Ring));
    EXPECT_FALSE(t->isScheduled("Ring")) << "the member's own name is not an operation";
    if (c.cancelByMember) t->cancelScheduled(&Ticker::Ring);
    else t->cancelScheduled("Chime");
    EXPECT_FALSE(t->isScheduled());
    w.run(0.3f);
    EXPECT_EQ(t->chimes, 0);
  }
  t->scheduleRepeating(&Ticker::Ring, 0.1f, 0.1f);
  w.run(0.35f);
  EXPECT_EQ(t->chimes, 3);
  t->cancelScheduled("Chime");
  w.run(0.3f);
  EXPECT_EQ(t->chimes, 3);

  SceneObject* o = w.engine->createObject("Drummer");
  auto* d = o->addComponent<Drum>();
  d->schedule(&Pulse::Beat, 0.1f);
  EXPECT_TRUE(d->isScheduled("Beat"));
  w.run(0.2f);
  EXPECT_EQ(d->beats, 2) << "the virtual runs the derived kind's own";
}

TEST_F(Timing, TimeScaleZeroFreezesWaitsButNotNextFrameSteps) {
  w.engine->clock().setTimeScale(0.0f);
  t->schedule("Tick", 0.1f);
  t->startRoutine(t->EveryFrame());
  w.frames(30);
  EXPECT_EQ(t->calls, 0);
  EXPECT_EQ(t->routineSteps, 30);
  t->schedule("Tick", 0.0f);
  w.frames(3);
  EXPECT_EQ(t->calls, 1);
  w.engine->clock().setTimeScale(1.0f);
  w.run(0.2f);
  EXPECT_EQ(t->calls, 2);
}

// A destroy asked earlier in the frame (here by another component's update) stops the
// target's calls, routines and tween steps of that same frame; without it they would
// all run once more before the end-of-frame teardown.
TEST_F(Timing, NothingTimedRunsAfterADestroyWithoutDelayWasAsked) {
  for (bool componentOnly : {false, true}) {
    SCOPED_TRACE(componentOnly ? "component destroyed" : "object destroyed");
    SetUp();
    auto* reaper = w.comp<Reaper>("Reaper");
    reaper->componentOnly = componentOnly;
    reaper->frame = reaper->updates + 3;  // the third frame from here
    // Counted outside the ticker, which is gone by the end of the frame that matters.
    int calls = 0, steps = 0, tweens = 0;
    t->tally = &calls;
    t->scheduleRepeating("Tick", 0.0f, 0.0f);
    t->startRoutine(t->EveryFrame(&steps));
    w.engine->tweens().value(0, 1, 100.0f, [&tweens](float) { ++tweens; }, t);
    Ref<Ticker> keep = ref();
    w.frames(5);
    EXPECT_FALSE(keep);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(tweens, 2);
    EXPECT_EQ(w.engine->scheduler().pending(), 0u);
    EXPECT_EQ(w.engine->routines().count(), 0u);
  }
}

// Writes down the clock at each of its calls.
class Watch : public Component {
 public:
  std::vector<double> at;
  static void describe(Describer<Watch>& d) { d.op("Look", &Watch::Look); }
  void Look() { at.push_back(engine().clock().time()); }
};

// Many objects started together on one repeat: beyond the crowd size the calls are spread
// over their period (and stay so), the first keeps its time and none comes early; below it,
// or for one-off calls, every call keeps its exact time.
TEST(CrowdedCalls, SpreadOverThePeriodOnlyBeyondTheCrowdSize) {
  struct Case {
    const char* name;
    int watchers;
    float period;  // < 0: one-off calls at the first time
    bool spread;
  };
  const int crowd = static_cast<int>(Scheduler::kCrowd);
  const Case cases[] = {
      {"a crowd of repeats is spread", 2 * crowd + 10, 0.5f, true},
      {"the crowd size itself is not", crowd, 0.5f, false},
      {"one-off calls never are", 2 * crowd + 10, -1.0f, false},
  };
  constexpr float kFirst = 0.25f, kStep = 0.01f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w{[](TypeRegistry& r) { r.add<Watch>("Watch"); }};
    std::vector<Watch*> watches;
    for (int i = 0; i < c.watchers; ++i) {
      watches.push_back(w.engine->createObject("W")->addComponent<Watch>());
      if (c.period < 0) watches.back()->schedule("Look", kFirst);
      else watches.back()->scheduleRepeating("Look", kFirst, c.period);
    }
    // A few periods of short frames; then the calls due per frame.
    for (int f = 0; f < 200; ++f) w.engine->step(kStep);
    std::map<double, int> perFrame;
    for (std::size_t i = 0; i < watches.size(); ++i) {
      const std::vector<double>& at = watches[i]->at;
      ASSERT_FALSE(at.empty());
      EXPECT_GE(at.front(), kFirst - 1e-6) << "watcher " << i << " came early";
      for (double t : at) ++perFrame[t];
      if (c.period < 0) {
        EXPECT_EQ(at.size(), 1u);
        continue;
      }
      // Once placed, a call keeps its own rhythm; each fires as often, give or take one.
      for (std::size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(at[k] - at[k - 1], c.period, kStep + 1e-6);
      EXPECT_NEAR(static_cast<double>(at.size()), static_cast<double>(watches[0]->at.size()), 1.0);
    }
    EXPECT_NEAR(watches[0]->at.front(), kFirst, kStep) << "the first in scheduling order keeps its time";
    int busiest = 0;
    for (const auto& [t, n] : perFrame) busiest = std::max(busiest, n);
    if (c.spread) {
      // Three batches, a sixth of a period apart: never more than the crowd size together.
      EXPECT_EQ(busiest, crowd);
      EXPECT_NEAR(watches[static_cast<std::size_t>(crowd)]->at.front(), kFirst + c.period / 6, kStep);
      EXPECT_NEAR(watches.back()->at.front(), kFirst + c.period / 3, kStep) << "the last batch goes last";
    } else {
      EXPECT_EQ(busiest, c.watchers);
    }
  }
}

// Spreading is a rule, not chance: two worlds made alike spread alike.
TEST(CrowdedCalls, SpreadTheSameWayEveryRun) {
  auto times = [] {
    TestWorld w{[](TypeRegistry& r) { r.add<Watch>("Watch"); }};
    std::vector<Watch*> watches;
    for (std::size_t i = 0; i < Scheduler::kCrowd * 3; ++i) {
      watches.push_back(w.engine->createObject("W")->addComponent<Watch>());
      watches.back()->scheduleRepeating("Look", 0.1f, 0.3f);
    }
    w.run(1.0f);
    std::vector<double> all;
    for (Watch* x : watches) all.insert(all.end(), x->at.begin(), x->at.end());
    return all;
  };
  EXPECT_EQ(times(), times());
}

}  // namespace
