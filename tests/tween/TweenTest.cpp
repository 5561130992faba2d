/*
 * Checks the easing curves and the life of a tween: when it starts, which values it passes
 * through, and whether it ends by completing or by being killed. The fixture loads one small scene
 * per test; a test starts tweens on its objects, steps the engine by seconds or single frames,
 * then reads the objects, the TweenRef handles and the callbacks' records. Many checks stop one
 * frame short of the end and then step once more, so they depend on the fixed step. Waiter covers
 * the routine side, resuming from a tween with its outcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene/ObjectTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTweens.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// One engine step. Running for a duration less kFrame stops on the last frame before a tween's
// end, which pins completion to an exact frame.
constexpr float kFrame = 1.0f / 60.0f;

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Starts a tween in a routine and waits on it, as a cutscene or a capture bar does.
class Waiter : public Component {
 public:
  std::vector<std::string> seen;
  TweenRef tween;
  // -1 marks a time not yet recorded, so a test can tell that StartTimer really ran.
  double startedAt = -1, doneAt = -1;
  void Await() { startRoutine(Wait()); }
  void StartTimer() {
    startedAt = engine().clock().time();
    tween = engine().tweens().timer(1.0f, this).onComplete([this] { doneAt = engine().clock().time(); });
  }
  // The tween must be assigned before Await is called, because the routine starts waiting on
  // whatever handle the field holds. The awaited result is true for a completion and false for a
  // kill.
  Routine Wait() {
    bool done = co_await tween.awaitDone();
    seen.push_back(done ? "completed" : "killed");
  }
  static void describe(Describer<Waiter>& d) { d.op("Await", &Waiter::Await).op("StartTimer", &Waiter::StartTimer); }
};

struct TweenTest : ::testing::Test {
  TestWorld w{[](TypeRegistry& r) { r.add<Waiter>("Waiter"); }};
  Tweens& tweens() { return w.engine->tweens(); }
  void SetUp() override {
    w.loadScene(R"([
      {"name": "Box", "position": [0, 0, 0]},
      {"name": "Other", "position": [0, 0, 0]},
      {"name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 100}]},
      {"name": "Logo", "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
      {"name": "Zone", "components": [{"type": "Waiter"}]}
    ])");
  }
};

TEST(Ease, CurvesStartAtZeroEndAtOneStayInRangeAndClampTheirInput) {
  struct Case {
    Ease e;
    float mid;
  };
  // The middle values follow from the formulas at 0.5: InQuad gives 0.5 squared, 0.25, and OutQuad
  // mirrors it to 0.75; InSine gives 1 - cos(45 degrees), 0.29289.
  const Case cases[] = {{Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},
                        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f},
                        {Ease::InOutCubic, 0.5f}, {Ease::InSine, 0.29289f}, {Ease::OutSine, 0.70711f},
                        {Ease::InOutSine, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.e));
    EXPECT_FLOAT_EQ(ease(c.e, 0.0f), 0.0f);
    EXPECT_NEAR(ease(c.e, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(ease(c.e, 0.5f), c.mid, 1e-4f);
    float prev = 0.0f;
    // Walks the curve in hundredths to see that it does not fall back or overshoot 1; the small
    // slack is for float rounding.
    for (int i = 1; i <= 100; ++i) {
      float v = ease(c.e, i / 100.0f);
      EXPECT_GE(v, prev - 1e-6f);
      EXPECT_LE(v, 1.0f + 1e-6f);
      prev = v;
    }
    EXPECT_EQ(ease(c.e, -3.0f), 0.0f);
    EXPECT_NEAR(ease(c.e, 7.0f), 1.0f, 1e-6f);
    // NaN has to map to the start of the curve, or it would spread into whatever value the tween
    // drives.
    EXPECT_EQ(ease(c.e, std::nanf("")), 0.0f);
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, MoveCompletesOnTimeOnItsEndPointWithTheDefaultEase) {
  int completions = 0;
  TweenRef t = tweenMove(tweens(), w.obj("Box"), {10, 0, 0}, 1.0f).onComplete([&] { ++completions; });
  w.run(0.5f);
  EXPECT_NEAR(w.obj("Box")->position().x, 7.5f, 1e-3f);  // ease-out quadratic at half time
  w.run(0.5f - kFrame);
  EXPECT_TRUE(t.alive());
  EXPECT_EQ(completions, 0);
  w.frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.alive());
  EXPECT_TRUE(t.completed());
  // Compared exactly, not within a tolerance: the last step must land on the requested end and not
  // on an interpolated value close to it.
  EXPECT_EQ(w.obj("Box")->position(), (Vec3{10, 0, 0}));
  // Another second past the end shows that the completion is not called again.
  w.run(1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, TweenStartedInsideAFrameRunsItsWholeDurationFromThatFrame) {
  auto* zone = w.comp<Waiter>("Zone");
  zone->schedule("StartTimer", 0.5f);  // a scheduled call, which runs before the tweens advance
  w.run(0.5f);
  ASSERT_GT(zone->startedAt, 0.0);
  // The timer began on the last frame of the run above. Were that frame's step counted towards its
  // second, it would finish one frame early and no longer be alive here.
  w.run(1.0f - kFrame);
  EXPECT_TRUE(zone->tween.alive());
  w.frames(1);
  EXPECT_TRUE(zone->tween.completed());
  EXPECT_NEAR(zone->doneAt - zone->startedAt, 1.0, 1e-4);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
  TweenRef t = tweenMove(tweens(), w.obj("Box"), {4, 0, 0}, 1.0f).setEase(Ease::Linear).setDelay(0.5f);
  w.run(0.25f);
  w.obj("Box")->setPosition({2, 0, 0});  // moved by something else during the delay
  // The delay ends at 0.5 s and the move is then half done at 1 s. Read at the end of the delay,
  // the start is 2, giving 2 + (4 - 2) / 2 = 3; read at creation it would be 0, giving 2.
  w.run(0.25f + 0.5f);
  expectNear(w.obj("Box")->position(), {3, 0, 0});
  w.run(0.5f);
  EXPECT_TRUE(t.completed());
}

TEST_F(TweenTest, KillByTargetSkipsCompletionAndTellsEveryWaiter) {
  auto* bar = w.comp<Slider>("Bar");
  auto* zone = w.comp<Waiter>("Zone");
  std::vector<std::string> events;
  zone->tween = tweenSliderValue(tweens(), bar, 100, 20)
                    .onComplete([&] { events.push_back("captured"); })
                    .onKill([&] { events.push_back("kill"); });
  zone->Await();
  TweenRef other = tweenMove(tweens(), w.obj("Box"), {1, 0, 0}, 20);
  w.run(5.0f);
  const float reached = bar->value();
  EXPECT_GT(reached, 0.0f);
  EXPECT_TRUE(tweens().isTweening(bar));

  EXPECT_EQ(tweens().kill(bar), 1);
  // Checked before another frame runs: onKill is called within kill itself, while the waiting
  // routine is given a frame to resume.
  EXPECT_EQ(events, (std::vector<std::string>{"kill"}));
  EXPECT_TRUE(zone->tween.killed());
  EXPECT_FALSE(tweens().isTweening(bar));
  w.frames(1);
  EXPECT_EQ(zone->seen, (std::vector<std::string>{"killed"}));
  // Long enough for both 20 s tweens to have ended, so a kill that merely paused the slider's
  // tween would show up as a changed value or a late "captured".
  w.run(30.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"kill"}));
  EXPECT_EQ(bar->value(), reached);
  EXPECT_TRUE(other.completed());  // another target's tween is left alone
}

TEST_F(TweenTest, WaiterOfACompletedTweenHearsCompletedAndKillWithCompleteJumpsToTheEnd) {
  auto* zone = w.comp<Waiter>("Zone");
  zone->tween = tweens().timer(1.0f, zone);
  zone->Await();
  w.run(1.1f);
  EXPECT_EQ(zone->seen, (std::vector<std::string>{"completed"}));

  int completions = 0;
  TweenRef t = tweenMove(tweens(), w.obj("Box"), {0, 5, 0}, 10).onComplete([&] { ++completions; });
  w.run(1.0f);
  // Only 1 s of 10 has passed. Killing with completion sets the end value and calls onComplete at
  // once, without waiting for a step.
  t.kill(true);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(w.obj("Box")->position(), (Vec3{0, 5, 0}));
  t.kill(true);  // a dead handle does nothing
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RotateTakesTheShortestWayOnEveryAxis) {
  struct Case {
    float from, to, quarter;
  };
  // Quarter is the angle after a quarter of the turn. From 350 to 10 the short way is +20, so 355;
  // from 0 to 270 it is -90, so -22.5, or 337.5. In the last case 765 is 45 and -90 is 270, a turn
  // of +135, so 270 + 33.75 = 303.75.
  const Case cases[] = {{350, 10, 355}, {10, 350, 5}, {0, 270, 337.5f}, {90, 90, 90}, {-90, 720 + 45, 303.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    SceneObject* box = w.obj("Box");
    box->setEulerAngles({0, c.from, 0});
    TweenRef t = tweenRotate(tweens(), box, {0, c.to, 0}, 1.0f).setEase(Ease::Linear);
    w.run(0.25f);
    // The difference is normalized before comparing, since the same heading may be read back a
    // whole turn away from the expected number.
    EXPECT_NEAR(normalizeAngle(box->eulerAngles().y - c.quarter), 0.0f, 0.05f);
    w.run(0.75f);
    EXPECT_TRUE(t.completed());
    EXPECT_NEAR(normalizeAngle(box->eulerAngles().y - c.to), 0.0f, 0.05f);
  }
}

TEST_F(TweenTest, JumpHopsAParabolaOverTheStraightMoveAndLandsOnTheEndPoint) {
  SceneObject* box = w.obj("Box");
  TweenRef one = tweenJump(tweens(), box, {4, 2, 0}, 3.0f, 1, 1.0f).setEase(Ease::Linear);
  w.run(0.5f);
  expectNear(box->position(), {2, 1 + 3, 0});  // the straight line's midpoint, plus the full height
  w.run(0.25f);
  // At three quarters the line is at y = 1.5 and the hop at 4 * 0.75 * 0.25 = 0.75 of its height
  // of 3.
  expectNear(box->position(), {3, 1.5f + 3 * 0.75f, 0});
  w.run(0.25f);
  EXPECT_TRUE(one.completed());
  EXPECT_EQ(box->position(), (Vec3{4, 2, 0}));

  box->setPosition({0, 0, 0});
  // Two hops share the one second, so each lasts 0.5 s and peaks 0.25 s after it begins.
  TweenRef two = tweenJump(tweens(), box, {8, 0, 0}, 1.0f, 2, 1.0f).setEase(Ease::Linear);
  w.run(0.25f);
  expectNear(box->position(), {2, 1, 0});  // top of the first hop
  w.run(0.25f);
  expectNear(box->position(), {4, 0, 0});  // touching down between hops
  w.run(0.5f);
  EXPECT_EQ(box->position(), (Vec3{8, 0, 0}));
}

TEST_F(TweenTest, TimeScaleZeroFreezesTweensAndOneResumesThem) {
  float v = -1;
  int completions = 0;
  tweens().value(0, 10, 1.0f, [&](float x) { v = x; }).setEase(Ease::Linear).onComplete([&] { ++completions; });
  auto* logo = w.comp<Image>("Logo");
  // Starts the image from transparent, so that reaching 1 during the freeze proves the fade moved.
  logo->setDrawnAlpha(0);
  logo->crossFadeAlpha(1, 1.0f, true);  // on unscaled time: keeps going
  w.run(0.5f);
  EXPECT_NEAR(v, 5, 1e-3f);
  w.engine->clock().setTimeScale(0);
  w.run(3.0f);
  EXPECT_NEAR(v, 5, 1e-3f);
  EXPECT_EQ(completions, 0);
  EXPECT_FLOAT_EQ(logo->drawnAlpha(), 1.0f);
  w.engine->clock().setTimeScale(1);
  // The value tween still owes exactly the half second it had left when frozen; the 3 s at scale 0
  // must not count towards it.
  w.run(0.5f - kFrame);
  EXPECT_EQ(completions, 0);
  w.frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(v, 10);
}

TEST_F(TweenTest, TweenOfADestroyedTargetDiesWithItWithoutCompletion) {
  auto* zone = w.comp<Waiter>("Zone");
  std::vector<std::string> events;
  zone->tween = tweenMove(tweens(), w.obj("Box"), {5, 0, 0}, 1.0f)
                    .onComplete([&] { events.push_back("complete"); })
                    .onKill([&] { events.push_back("kill"); });
  zone->Await();
  float v = 0;
  // The Image is passed as the tween's target though the setter writes a local float, so the
  // tween's life is tied to the component and not to what it changes.
  TweenRef owned = tweens().value(0, 1, 1.0f, [&](float x) { v = x; }, w.comp<Image>("Logo"));
  TweenRef fade = tweenFade(tweens(), w.comp<Image>("Logo"), 0, 1.0f);
  w.run(0.5f);
  w.engine->destroy(w.obj("Box"));
  w.engine->destroy(w.obj("Logo"));
  w.frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"kill"}));
  EXPECT_TRUE(owned.killed());
  EXPECT_TRUE(fade.killed());
  EXPECT_EQ(tweens().count(), 0u);
  const float frozen = v;
  // Both tweens would have ended half a second into this run, so a surviving setter would move v
  // and a late completion would add an event.
  w.run(2.0f);
  EXPECT_EQ(v, frozen);
  EXPECT_EQ(zone->seen, (std::vector<std::string>{"killed"}));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(TweenTest, MissingTargetStartsNothingAndSaysSoOnce) {
  Ref<SceneObject> gone(w.obj("Other"));
  w.engine->destroy(w.obj("Other"));
  w.frames(1);
  int completions = 0;
  // The handle returned for a missing target still accepts the chained calls and reports itself
  // killed, so callers need no check before chaining.
  TweenRef t = tweenMove(tweens(), gone, {1, 1, 1}, 1).setEase(Ease::Linear).onComplete([&] { ++completions; });
  EXPECT_FALSE(t.alive());
  EXPECT_TRUE(t.killed());
  EXPECT_EQ(w.log().count("tween: move of a missing object"), 1u);
  w.run(2);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, CompletionMayKillTheSameTargetsTweensAndStartNewOnes) {
  SceneObject* box = w.obj("Box");
  std::vector<std::string> events;
  TweenRef spin = tweenRotate(tweens(), box, {0, 90, 0}, 10).onKill([&] { events.push_back("spin killed"); });
  // Declared outside the callback so the test can still ask about the tween that the completion
  // starts.
  TweenRef second;
  tweenMove(tweens(), box, {1, 0, 0}, 0.5f).setEase(Ease::Linear).onComplete([&] {
    events.push_back("first done");
    tweens().kill(box);  // the spin; the finished move is already gone
    second = tweenMove(tweens(), box, {1, 3, 0}, 0.5f).setEase(Ease::Linear).onComplete([&] {
      events.push_back("second done");
      tweenMove(tweens(), box, {0, 0, 0}, 0.5f).kill(true);  // start and finish at once
    });
  });
  w.run(0.5f);
  EXPECT_EQ(events, (std::vector<std::string>{"first done", "spin killed"}));
  EXPECT_TRUE(second.alive());
  EXPECT_EQ(box->position(), (Vec3{1, 0, 0}));  // the new tween waits for the next frame
  w.run(0.25f);
  // Half of the second move's 0.5 s: y is halfway to 3, while x stays at the 1 where the first
  // move ended.
  expectNear(box->position(), {1, 1.5f, 0});
  w.run(0.25f);
  EXPECT_EQ(events.back(), "second done");
  // The nested move was killed with completion inside the callback, so the box is already at the
  // origin and no tween is left over.
  EXPECT_EQ(box->position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, CallbacksKillingTheirOwnTweenOrAllTweensAndDestroyingTargetsAreSafe) {
  int updates = 0;
  // Declared before it is assigned because the callback captures it by reference and needs the
  // finished handle when it runs.
  TweenRef self;
  self = tweenMove(tweens(), w.obj("Box"), {3, 0, 0}, 1).onUpdate([&] {
    if (++updates == 3) self.kill();  // from inside its own callback
  });
  TweenRef other = tweenMove(tweens(), w.obj("Other"), {0, 3, 0}, 1);
  int values = 0;
  TweenRef all;
  all = tweens().value(0, 1, 1, [&](float) {
    ++values;
    w.engine->destroy(w.obj("Other"));
    tweens().killAll();  // itself included, from inside its own callback
  });
  // The delay gives the first tween time for its three updates, about 0.05 s, before killAll ends
  // whatever is left.
  all.setDelay(0.1f);
  w.run(0.5f);
  EXPECT_EQ(updates, 3);
  // One call although the tween had most of its second to go: after killAll returns, the tween
  // that called it must not step again.
  EXPECT_EQ(values, 1);
  EXPECT_TRUE(self.killed());
  EXPECT_TRUE(other.killed());
  EXPECT_TRUE(all.killed());
  EXPECT_EQ(w.obj("Other"), nullptr);
  EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, FadeAndSliderTweensDriveTheirWidgets) {
  auto* logo = w.comp<Image>("Logo");
  auto* bar = w.comp<Slider>("Bar");
  std::vector<float> heard;
  // The tween has to change the slider in a way that notifies its listeners, as a game reacting to
  // the bar would rely on.
  bar->onValueChanged.addListener([&](float x) { heard.push_back(x); });
  tweenFade(tweens(), logo, 0.0f, 1.0f).setEase(Ease::Linear);
  tweenSliderValue(tweens(), bar, 100, 1.0f).setEase(Ease::Linear);
  w.run(0.5f);
  EXPECT_NEAR(logo->alpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(bar->value(), 50, 0.1f);
  w.run(0.5f);
  EXPECT_EQ(logo->alpha(), 0.0f);
  EXPECT_EQ(bar->value(), 100.0f);
  // One second at 60 steps gives 60 notifications, so neither starting the tween nor finishing it
  // adds an extra one.
  EXPECT_EQ(heard.size(), 60u);  // every step moved it
  EXPECT_EQ(heard.back(), 100.0f);
}

}  // namespace
