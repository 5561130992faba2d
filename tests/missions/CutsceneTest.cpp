/*
 * Plays mission cutscenes against the clock and checks what the player sees and controls at chosen
 * moments. The fixture's load() builds the scene around a list of moves, lets it settle and stores
 * the start time; runTo() then advances to a time counted from there. StartCamAction() locks the
 * input, hides the controls, runs two fades of about 1.5 seconds together, plays the moves and
 * gives everything back. Expected times are therefore 1.5 plus the flights and holds before them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "missions/MissionCamera.h"
#include "platform/kit/PlayerInputController.h"
#include "support/GameWorld.h"

using namespace kalkan;
using kalkan::test::GameWorld;

namespace {

// The hero, the controls panel (RectTrans), the black screen and a cutscene whose camera
// is its first child; markers A (10,0,0), B (10,0,10), C (0,0,10) and D (-10,0,0).
class Cutscene : public ::testing::Test {
 protected:
  // The moves text is a comma-separated run of move() results and may be empty. StartCamAction()
  // should follow directly, since the stored start time is taken at the end of the settling run.
  void load(const std::string& moves) {
    w.loadScene(R"([
      {"name": "Player", "tag": "Player", "components": [{"type": "PlayerCharacter"}, {"type": "PlayerInputController"}]},
      {"name": "HUD", "components": [{"type": "ScreenRect"}], "children": [
        {"name": "Controls", "components": [{"type": "ScreenRect"}, {"type": "RectTrans"}]},
        {"name": "Black", "active": false, "components": [{"type": "Image", "color": [0, 0, 0, 0]}]}]},
      {"name": "Cutscene", "components": [{"type": "MissionCamera", "blackScreen": "HUD/Black#Image",
          "camMovements": [)" + moves + R"(]}],
       "children": [{"name": "Cam", "active": false},
                    {"name": "A", "position": [10, 0, 0], "rotation": [0, 90, 0]},
                    {"name": "B", "position": [10, 0, 10], "rotation": [0, 180, 0]},
                    {"name": "C", "position": [0, 0, 10], "rotation": [0, 270, 0]},
                    {"name": "D", "position": [-10, 0, 0]}]}])");
    w.run(0.1f);
    t0 = w.now();
    // The listener records the state at the very moment of the event, because by the time a test
    // looks again the controls are already back.
    cam().finalEvent.addListener([this] {
      finalSawControls = w.active("HUD/Controls");
      finalSawLocked = input().isInputLocked();
    });
  }
  MissionCamera& cam() { return *w.comp<MissionCamera>("Cutscene"); }
  PlayerInputController& input() { return *w.comp<PlayerInputController>("Player"); }
  Vec3 camAt() { return w.obj("Cutscene/Cam")->position(); }
  float camYaw() { return w.obj("Cutscene/Cam")->eulerAngles().y; }
  // Times are absolute from t0, so successive calls do not add up: runTo(1.0) followed by
  // runTo(1.6) runs 0.6 seconds more.
  void runTo(double t) { w.runUntil([&] { return w.now() >= t0 + t; }, 60); }
  static std::string move(const char* marker, float moveTime, float rotationTime, float stopTime, bool turnOnly = false) {
    return std::string(R"({"camMoveTransform": "Cutscene/)") + marker + R"(", "moveTime": )" + std::to_string(moveTime) +
           R"(, "rotationTime": )" + std::to_string(rotationTime) + R"(, "stopTime": )" + std::to_string(stopTime) +
           R"(, "onlyRotationAnim": )" + (turnOnly ? "true" : "false") + "}";
  }
  static bool near(Vec3 a, Vec3 b) { return (a - b).magnitude() < 1e-3f; }
  // The difference is folded into -180 to 180, so 359.99 and 0 count as close.
  static bool nearAngle(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)) < 0.05f; }

  GameWorld w;
  double t0 = 0;
  // Both start as the opposite of what is expected, so a final event that never fires fails the
  // test.
  bool finalSawControls = true, finalSawLocked = false;
};

TEST_F(Cutscene, FadesThenFliesTheMovesUpToTheTurnOnlyOneAndHandsEverythingBack) {
  // With 1.5 seconds of fades, A flies until 2.5 and holds until 3.0, B flies until 4.0 and holds
  // until 4.5, and C turns until 5.5 and holds until 6.0. The checks at 2.65, 4.2 and 5.75 fall
  // inside these holds, where the camera is at rest.
  load(move("A", 1, 0.5f, 0.5f) + "," + move("B", 1, 0.5f, 0.5f) + "," + move("C", 0, 1, 0.5f, true) + "," +
       move("D", 1, 1, 0));
  cam().StartCamAction();
  runTo(0.25);
  EXPECT_TRUE(input().isInputLocked());
  EXPECT_FALSE(w.active("HUD/Controls"));
  EXPECT_TRUE(w.active("HUD/Black"));
  // The first fade is still running, so the cutscene camera must not show yet.
  EXPECT_FALSE(w.active("Cutscene/Cam"));
  runTo(1.0);
  EXPECT_TRUE(w.active("Cutscene/Cam"));
  EXPECT_TRUE(w.active("HUD/Black"));  // fading out over the live cutscene camera
  // If this call restarted the sequence, the later checks would find the camera behind schedule.
  cam().StartCamAction();              // while it runs: nothing
  runTo(1.6);
  EXPECT_FALSE(w.active("HUD/Black"));
  runTo(2.65);
  EXPECT_TRUE(near(camAt(), {10, 0, 0}));
  EXPECT_TRUE(nearAngle(camYaw(), 90));
  runTo(2.95);
  EXPECT_TRUE(near(camAt(), {10, 0, 0})) << "holding";
  runTo(4.2);
  EXPECT_TRUE(near(camAt(), {10, 0, 10}));
  runTo(5.75);
  EXPECT_TRUE(nearAngle(camYaw(), 270));
  EXPECT_TRUE(near(camAt(), {10, 0, 10})) << "a turn-only move does not fly";
  EXPECT_TRUE(input().isInputLocked());
  EXPECT_FALSE(w.active("HUD/Controls"));
  runTo(6.2);
  EXPECT_EQ(cam().phase(), MissionCamera::Phase::Finished);
  EXPECT_FALSE(input().isInputLocked());
  EXPECT_TRUE(w.active("HUD/Controls"));
  EXPECT_FALSE(w.active("Cutscene"));
  EXPECT_FALSE(finalSawControls) << "finalEvent runs before the panel is back";
  EXPECT_TRUE(finalSawLocked) << "and before the input is unlocked";
  EXPECT_TRUE(near(camAt(), {10, 0, 10})) << "D, after the turn-only move, never plays";

  // Once played, never again.
  cam().StartCamAction();
  // Three seconds would cover both fades and more, so a replay would show up in the checks below.
  w.run(3.0f);
  EXPECT_FALSE(input().isInputLocked());
  EXPECT_TRUE(w.active("HUD/Controls"));
  EXPECT_FALSE(w.active("HUD/Black"));
  EXPECT_EQ(cam().phase(), MissionCamera::Phase::Finished);
}

TEST_F(Cutscene, TheNextMoveWaitsForTheFlightOnlyAndAHoldOfZeroGoesOnAtOnce) {
  // B turns for 3 s but flies for 1 s with no hold: D starts as B's flight ends, while
  // B's turn still runs.
  load(move("B", 1, 3, 0) + "," + move("D", 1, 3, 0.5f));
  cam().StartCamAction();
  ASSERT_TRUE(w.runUntil([&] { return near(camAt(), {10, 0, 10}); }, 5));
  // 1.5 seconds of fades and 1 second of flight; B's turn of 3 seconds does not delay the arrival.
  EXPECT_NEAR(w.now() - t0, 2.5, 0.05);
  w.frames(1);
  EXPECT_FALSE(near(camAt(), {10, 0, 10})) << "on its way to D at once";
  EXPECT_FALSE(nearAngle(camYaw(), 180)) << "B's turn is still running";
  runTo(3.65);
  EXPECT_TRUE(near(camAt(), {-10, 0, 0}));
  EXPECT_NE(cam().phase(), MissionCamera::Phase::Finished);
  // D lands at 3.5 and holds until 4.0. B's turn alone would last until 4.5, so the end does not
  // wait for turns either.
  runTo(4.2);
  EXPECT_EQ(cam().phase(), MissionCamera::Phase::Finished);
}

TEST_F(Cutscene, AnEmptyListFinishesRightAfterTheTwoFades) {
  load("");
  cam().StartCamAction();
  // The two checks at 1.4 and 1.6 enclose the end of the fades at about 1.5 seconds.
  runTo(1.4);
  EXPECT_TRUE(input().isInputLocked());
  runTo(1.6);
  EXPECT_EQ(cam().phase(), MissionCamera::Phase::Finished);
  EXPECT_FALSE(input().isInputLocked());
  EXPECT_TRUE(w.active("HUD/Controls"));
}

TEST_F(Cutscene, ACutsceneRemovedHalfWayHandsTheControlsBack) {
  load(move("A", 1, 1, 1));
  cam().StartCamAction();
  // This is the middle of A's flight, which lasts from 1.5 to 2.5, so input and controls are still
  // taken away.
  runTo(2.0);
  ASSERT_TRUE(input().isInputLocked());
  // The sequence never reaches its normal end here, so the removal itself has to unlock the input
  // and bring the panel back.
  w.engine->destroy(w.obj("Cutscene"));
  w.run(1.0f);
  EXPECT_FALSE(input().isInputLocked());
  EXPECT_TRUE(w.active("HUD/Controls"));
  EXPECT_FALSE(w.active("HUD/Black"));
}

}  // namespace
