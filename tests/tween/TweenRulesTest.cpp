#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/scene/ObjectTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTweens.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct TweenRules : ::testing::Test {
  TestWorld w;
  Tweens& tweens() { return w.engine->tweens(); }
  void SetUp() override {
    w.loadScene(R"([
      {"name": "Box"},
      {"name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 100}]}
    ])");
  }
};

// A tween killed with completion from inside its own step (or through its target or
// killAll) completes once; it used to re-enter its own end without end.
TEST_F(TweenRules, KillWithCompletionFromItsOwnStepCompletesOnce) {
  enum class From { OnValue, OnUpdate, SliderListener };
  enum class How { Self, Target, All };
  struct Case {
    const char* name;
    From from;
    How how;
  };
  const Case cases[] = {
      {"onValue kills itself", From::OnValue, How::Self},
      {"onUpdate kills itself", From::OnUpdate, How::Self},
      {"onValue kills its target's tweens", From::OnValue, How::Target},
      {"onUpdate kills every tween", From::OnUpdate, How::All},
      {"a slider listener kills the slider's tweens", From::SliderListener, How::Target},
      {"a slider listener kills itself", From::SliderListener, How::Self},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto* bar = w.comp<Slider>("Bar");
    int values = 0, completions = 0, kills = 0;
    TweenRef t;
    auto killIt = [&] {
      ++values;
      if (values > 50) return;  // a runaway: stop before the stack does
      switch (c.how) {
        case How::Self: t.kill(true); break;
        case How::Target: tweens().kill(bar, true); break;
        case How::All: tweens().killAll(true); break;
      }
    };
    if (c.from == From::SliderListener) {
      bar->onValueChanged.addListener([&](float) { killIt(); });
      t = tweenSliderValue(tweens(), bar, 100, 1.0f);
    } else if (c.from == From::OnValue) {
      t = tweens().value(0, 10, 1.0f, [&](float) { killIt(); }, bar);
    } else {
      t = tweens().value(0, 10, 1.0f, {}, bar).onUpdate(killIt);
    }
    t.onComplete([&] { ++completions; }).onKill([&] { ++kills; });
    w.frames(3);
    EXPECT_EQ(values, 2);  // the first step, then the last one the kill asked for
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 0);
    EXPECT_TRUE(t.completed());
    if (c.from == From::SliderListener) {
      EXPECT_FLOAT_EQ(bar->value(), 100.0f);
    }
  }
}

TEST_F(TweenRules, NonFiniteDurationsAndDelaysAreRefusedWithOneWarning) {
  struct Case {
    const char* name;
    float duration;
    float delay;
  };
  const Case cases[] = {{"infinite duration", kInf, 0},
                        {"NaN duration", kNaN, 0},
                        {"infinite delay", 1.0f, kInf},
                        {"NaN delay", 1.0f, kNaN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SceneObject* box = w.obj("Box");
    const std::size_t before = w.log().count("not a finite number of seconds");
    int completions = 0;
    TweenRef t = tweenMove(tweens(), box, {5, 0, 0}, c.duration).setDelay(c.delay).onComplete([&] { ++completions; });
    w.run(3.0f);
    EXPECT_FALSE(t.alive());
    EXPECT_FALSE(t.completed());
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(box->position().x, 0.0f);  // not jumped to its end
    EXPECT_EQ(w.log().count("not a finite number of seconds") - before, 1u);
  }
}

// Cases that held before and must keep holding.
TEST_F(TweenRules, ThresholdsInactiveTargetsKillsInCompletionsAndDestroyedTargets) {
  SceneObject* box = w.obj("Box");
  // Both sides of the end: a 1 s tween is not done at 0.95 s and done at 1.05 s.
  bool done = false;
  tweens().timer(1.0f, box).onComplete([&] { done = true; });
  w.engine->step(0.95f);
  EXPECT_FALSE(done);
  w.engine->step(0.1f);
  EXPECT_TRUE(done);

  // Tweens run while their target's object is inactive.
  box->setActive(false);
  TweenRef move = tweenMove(tweens(), box, {4, 0, 0}, 0.5f).setEase(Ease::Linear);
  w.run(1.0f);
  EXPECT_TRUE(move.completed());
  EXPECT_FLOAT_EQ(box->localPosition().x, 4.0f);
  box->setActive(true);

  // A completion that kills another tween: that one never completes, and hears it.
  std::vector<std::string> events;
  TweenRef other = tweens().timer(5.0f).onComplete([&] { events.push_back("other completed"); }).onKill([&] {
    events.push_back("other killed");
  });
  tweens().timer(0.2f).onComplete([&] {
    events.push_back("first completed");
    other.kill();
  });
  w.run(6.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"first completed", "other killed"}));

  // A destroyed target takes its tweens with it, without completion.
  int completions = 0, kills = 0;
  tweenMove(tweens(), box, {9, 0, 0}, 1.0f).onComplete([&] { ++completions; }).onKill([&] { ++kills; });
  w.run(0.2f);
  w.engine->destroy(box);
  w.run(2.0f);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(tweens().count(), 0u);
}

}  // namespace
