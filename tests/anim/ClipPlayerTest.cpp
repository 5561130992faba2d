/*
 * Checks ClipPlayer, which plays named clips directly rather than through a graph of states. The
 * fixture loads one object with five clips that differ in length, repeat mode and speed; its tests
 * start, fade or stop clips, let the world run, and read back their time, weight and whether they
 * play. The last test only parses clip lists and looks at the errors.
 */
#include <gtest/gtest.h>

#include "platform/anim/ClipPlayer.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A clip that gives no repeat, such as Attack, plays once and stops.
constexpr const char* kBot = R"([{"name": "Bot", "components": [{"type": "ClipPlayer", "clips": [
  {"name": "Idle", "length": 1.0, "repeat": "Loop", "default": true},
  {"name": "Attack", "length": 0.6},
  {"name": "Dead", "length": 1.0, "repeat": "HoldLast"},
  {"name": "Swing", "length": 0.5, "repeat": "BackAndForth"},
  {"name": "Run", "length": 0.8, "repeat": "Loop", "speed": 2}]}]}])";

struct ClipPlayerTest : ::testing::Test {
  TestWorld w;
  ClipPlayer* anim = nullptr;
  void SetUp() override {
    w.loadScene(kBot);
    anim = w.comp<ClipPlayer>("Bot");
    ASSERT_TRUE(anim);
  }
  float time(const char* clip) { return anim->state(clip)->time; }
};

TEST_F(ClipPlayerTest, DefaultClipPlaysAutomatically) {
  EXPECT_TRUE(anim->isPlaying("Idle"));
  EXPECT_EQ(anim->defaultClip(), "Idle");
  EXPECT_NEAR(time("Idle"), kFrame, 1e-5f);  // the load frame updates it once
}

TEST_F(ClipPlayerTest, OnceClipRunsToItsLengthAndStops) {
  ASSERT_TRUE(anim->play("Attack"));
  EXPECT_FALSE(anim->isPlaying("Idle"));
  EXPECT_EQ(time("Attack"), 0.0f);
  w.run(0.3f);
  EXPECT_NEAR(time("Attack"), 0.3f, 1e-4f);
  EXPECT_NEAR(anim->state("Attack")->normalizedTime(), 0.5f, 1e-4f);
  w.run(0.3f);
  EXPECT_FALSE(anim->isPlaying("Attack"));
  EXPECT_FALSE(anim->isPlaying());
  // Exactly the length, not merely near it: the time is held to the clip's end, so 36 added frames
  // leave no rounding error.
  EXPECT_EQ(time("Attack"), 0.6f);
  EXPECT_EQ(anim->state("Attack")->normalizedTime(), 1.0f);
  w.run(0.5f);
  EXPECT_EQ(time("Attack"), 0.6f);
  ASSERT_TRUE(anim->play("Attack"));  // a finished clip starts over
  EXPECT_EQ(time("Attack"), 0.0f);
}

TEST_F(ClipPlayerTest, PlayDoesNotRestartAPlayingClip) {
  anim->play("Attack");
  w.run(0.3f);
  EXPECT_TRUE(anim->play("Attack"));
  EXPECT_NEAR(time("Attack"), 0.3f, 1e-4f);
  EXPECT_FALSE(anim->play("Jump"));
  EXPECT_FALSE(anim->crossFade("Jump"));
  EXPECT_TRUE(anim->isPlaying("Attack"));
  // play and crossFade share the one warning for an unknown name.
  EXPECT_EQ(w.log().count("no clip named \"Jump\""), 1u);
}

TEST_F(ClipPlayerTest, RepeatModesShapeTheClipTime) {
  // Each clip plays for run seconds and should then stand at time. Swing is 0.5 s long, so 0.75 s
  // puts it 0.25 s back from its end; Run covers 1.0 s at double speed, one 0.8 s loop and 0.2 s
  // more.
  struct Case {
    const char* clip;
    float run;
    float time;
    bool playing;
  } cases[] = {
      {"Idle", 2.5f, 0.5f, true},  // loops
      {"Swing", 0.75f, 0.25f, true},  // on its way back
      {"Dead", 2.0f, 1.0f, true},  // holds its end and keeps playing
      {"Run", 0.5f, 0.2f, true},  // clip speed 2: 1.0 s of a 0.8 s loop
  };
  for (const auto& c : cases) {
    // Idle has been playing since the load, and play would let it go on from there; stopping
    // rewinds it so that its case starts at zero.
    anim->stop();
    ASSERT_TRUE(anim->play(c.clip));
    w.run(c.run);
    EXPECT_NEAR(time(c.clip), c.time, 1e-3f) << c.clip;
    EXPECT_EQ(anim->isPlaying(c.clip), c.playing) << c.clip;
  }
}

TEST_F(ClipPlayerTest, CrossFadeBlendsInAndStopsTheClipsFadedOut) {
  anim->play("Idle");
  w.run(0.5f);
  ASSERT_TRUE(anim->crossFade("Run", 0.2f));
  EXPECT_TRUE(anim->isPlaying("Idle"));
  EXPECT_TRUE(anim->isPlaying("Run"));
  // Half of the 0.2 s fade, where the two weights meet at 0.5.
  w.run(0.1f);
  EXPECT_NEAR(anim->state("Run")->weight, 0.5f, 1e-3f);
  EXPECT_NEAR(anim->state("Idle")->weight, 0.5f, 1e-3f);
  float runTime = time("Run");
  EXPECT_TRUE(anim->crossFade("Run", 0.2f));  // fading in already: not restarted
  EXPECT_EQ(time("Run"), runTime);
  // Longer than the 0.1 s left of the fade.
  w.run(0.2f);
  EXPECT_FALSE(anim->isPlaying("Idle"));
  // A clip faded out is rewound as well as stopped.
  EXPECT_EQ(time("Idle"), 0.0f);
  EXPECT_TRUE(anim->isPlaying("Run"));
  EXPECT_EQ(anim->state("Run")->weight, 1.0f);

  anim->crossFade("Idle", 0);  // no fade length: a plain play
  EXPECT_FALSE(anim->isPlaying("Run"));
  EXPECT_EQ(anim->state("Idle")->weight, 1.0f);
}

TEST_F(ClipPlayerTest, StopAndTimeScaleZero) {
  w.engine->clock().setTimeScale(0);
  float t = time("Idle");
  w.run(1);
  EXPECT_EQ(time("Idle"), t);
  w.engine->clock().setTimeScale(1);
  anim->stop();
  EXPECT_FALSE(anim->isPlaying());
  // Stopping rewinds to zero, unlike a clip that ends by itself and stays at its length.
  EXPECT_EQ(time("Idle"), 0.0f);
  w.run(0.5f);
  EXPECT_EQ(time("Idle"), 0.0f);
}

TEST(AnimationLoad, BadClipListsAreLoadErrors) {
  TestWorld w;
  struct Case {
    const char* clips;
    const char* message;
  } cases[] = {
      {R"([{"name": "A"}, {"name": "A"}])", "[1] a second clip named \"A\""},
      {R"([{"name": "A", "default": true}, {"name": "B", "default": true}])", "a second default clip"},
      {R"([{"name": "A", "repeat": "Forever"}])", "repeat: expected"},
      {R"([{"name": "A", "length": 0}])", "length: expected a number of seconds above 0"},
      {R"([{"length": 1}])", "needs a \"name\""},
  };
  for (const auto& c : cases) {
    LoadReport r;
    // clips is the whole JSON array, set in as the field's value; the [1] in the first message is
    // the index of its second entry.
    auto scene = w.parse(std::string(R"([{"name": "A", "components": [{"type": "ClipPlayer", "clips": )") + c.clips +
                            "}]}]",
                        r);
    EXPECT_FALSE(scene) << c.clips;
    EXPECT_NE(r.str().find("field \"clips\""), std::string::npos) << r.str();
    EXPECT_NE(r.str().find(c.message), std::string::npos) << r.str();
  }
}

}  // namespace
