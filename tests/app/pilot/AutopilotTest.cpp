/*
 * Lets the autopilot play small scenes and checks what it achieved. The loops call update() and
 * then step the engine, so the pilot decides before the frame it acts on, and they are bounded by
 * the engine's clock or by a frame count. Goals passed to setGoal choose between fighting,
 * hunting, walking, healing and tapping buttons, and onActivity reports what the pilot turns to.
 * The last test goes through the play command instead and reads the printed timeline.
 */
#include <gtest/gtest.h>

#include "app/pilot/Autopilot.h"
#include "app/commands/Commands.h"
#include "store/TempFolder.h"
#include "kit/KitWorld.h"
#include "platform/ui/Button.h"

using namespace kalkan;
using kalkan::test::KitWorld;

namespace {

// Counts the clicks of the buttons bound to it.
class TapProbe : public Component {
 public:
  int taps = 0;
  // Registers Count under the name the scenes call it by: in "HUD/Drink#TapProbe.Count" the object
  // path stands before the #, then the component type and the operation.
  static void describe(Describer<TapProbe>& d) { d.op("Count", &TapProbe::Count); }
  void Count() { ++taps; }
};

// The values by which two runs of the same fight are compared.
struct Outcome {
  Vec3 hero;
  float heroHealth;
  int strikes;
};

// Builds a new world per call, so two calls share no state. The expectations inside apply to both
// runs.
Outcome fightTwo(float seconds) {
  KitWorld w;
  w.loadScene("[" + KitWorld::floor() + ", " + KitWorld::hero() + ", " +
              KitWorld::soldier("A", "[4, 0, 12]", R"("maxHealth": 60, "attackDamage": 5, "maxDetectDistance": 0)") +
              ", " + KitWorld::soldier("B", "[-6, 0, 16]", R"("maxHealth": 60, "attackDamage": 5, "maxDetectDistance": 0)") +
              "]");
  w.arm(24);
  Autopilot pilot(*w.engine);
  // Counts from what the clock reads after loading. The loop runs the full time even when both
  // soldiers fall early, so the result also covers what the pilot does afterwards.
  double end = w.engine->clock().realTime() + seconds;
  while (w.engine->clock().realTime() < end) {
    pilot.update();
    w.engine->step();
  }
  EXPECT_TRUE(w.ai("A").isDead());
  EXPECT_TRUE(w.ai("B").isDead());
  return {w.obj("Hero")->position(), w.heroChar().getCurrentHealth(), pilot.strikes()};
}

}  // namespace

TEST(Autopilot, FightsTheNearestEnemiesUntilNoneIsLeft) {
  Outcome a = fightTwo(20.0f);
  EXPECT_GT(a.strikes, 3);
  // The same run again plays the same.
  Outcome b = fightTwo(20.0f);
  // Exact equality, with no tolerance: a dependence on wall time or on unseeded chance would show
  // up here.
  EXPECT_EQ(a.hero, b.hero);
  EXPECT_EQ(a.heroHealth, b.heroHealth);
  EXPECT_EQ(a.strikes, b.strikes);
}

// A survivor that never comes: once hunting starts the hero walks all the way to it,
// rather than a step every few seconds.
TEST(Autopilot, HuntsAFarFoeDownOnceNoneComesNear) {
  KitWorld w;
  w.loadScene("[" + KitWorld::floor() + ", " + KitWorld::hero() + ", " +
              KitWorld::soldier("Far", "[0, 0, 40]",
                                R"("maxHealth": 60, "attackDamage": 5, "maxDetectDistance": 0, "minDetectDistance": 0)") +
              "]");
  w.arm(24);
  Autopilot pilot(*w.engine);
  AutopilotGoal g;
  // The foe stands at z = 40 while engageDistance is 5, so closing the gap is left to the hunt.
  g.engageDistance = 5.0f;
  // Asked with the engine at hand; here it says yes whenever it is called.
  g.hunt = [](Engine&) { return true; };
  pilot.setGoal(g);
  // Thirty seconds is a cap; the loop ends as soon as the foe is dead.
  const double end = w.engine->clock().time() + 30.0;
  while (w.engine->clock().time() < end && !w.ai("Far").isDead()) {
    pilot.update();
    w.engine->step();
  }
  EXPECT_TRUE(w.ai("Far").isDead());
}

TEST(Autopilot, WalksToItsGoalThenStands) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero() + R"(, {"name": "Flag", "position": [-10, 0, 5]}])");
  Autopilot pilot(*w.engine);
  AutopilotGoal g;
  g.walkToObject = "Flag";
  pilot.setGoal(g);
  std::vector<std::string> seen;
  // Set after the goal and still told of "walk", so the activity is reported from update(), not
  // from setGoal.
  pilot.onActivity = [&](const std::string& a) { seen.push_back(a); };
  for (int i = 0; i < 600; ++i) {
    pilot.update();
    w.engine->step();
  }
  // The pilot need not reach the exact point; about one unit away counts as arrived.
  EXPECT_LE(distance(w.obj("Hero")->position(), {-10, 0, 5}), 1.1f);
  EXPECT_EQ(pilot.activity(), "idle");
  // 600 updates give two entries, because a report is made on a change and not on each frame.
  EXPECT_EQ(seen, (std::vector<std::string>{"walk", "idle"}));
}

TEST(Autopilot, DrinksWhenLowAndTapsMenuButtonsThatShow) {
  // The type must be registered before the scene loads, since the scene's JSON names it.
  KitWorld w([](TypeRegistry& r) { r.add<TapProbe>("TapProbe"); });
  w.loadScene("[" + KitWorld::hero() + R"(,
    {"name": "HUD", "components": [{"type": "HudMessage"}], "children": [
      {"name": "Drink", "components": [{"type": "TapProbe"},
         {"type": "Button", "onClick": [{"call": "HUD/Drink#TapProbe.Count"}]}]},
      {"name": "Next", "active": false, "components": [{"type": "TapProbe"},
         {"type": "Button", "onClick": [{"call": "HUD/Next#TapProbe.Count"}]}]}]}])");
  Autopilot pilot(*w.engine);
  AutopilotGoal g;
  g.fight = false;
  g.healTap = "HUD/Drink";
  // A fraction of full health: 60 damage out of 100 leaves 0.4, which is below 0.5.
  g.healBelow = 0.5f;
  g.healCooldown = 2.0f;
  g.menuButtons = {"HUD/Next"};
  pilot.setGoal(g);
  // Turns seconds into frames at 60 a second, so step(0.5f) runs 30.
  auto step = [&](float s) {
    for (int i = 0; i < int(s * 60); ++i) {
      pilot.update();
      w.engine->step();
    }
  };
  step(0.5f);
  EXPECT_EQ(w.comp<TapProbe>("HUD/Drink")->taps, 0);
  w.heroChar().damage(60);
  step(0.5f);
  // The button merely counts and heals nothing, so health stays low and the cooldown alone spaces
  // the taps: one at 0.5 s after the damage, still one at 1.5 s, the second by 2.5 s.
  EXPECT_EQ(w.comp<TapProbe>("HUD/Drink")->taps, 1);
  step(1.0f);
  EXPECT_EQ(w.comp<TapProbe>("HUD/Drink")->taps, 1) << "once per cooldown";
  step(1.0f);
  EXPECT_EQ(w.comp<TapProbe>("HUD/Drink")->taps, 2);

  // A call instead of a tap: the draught is an operation here.
  g.healTap.clear();
  g.healCall = "Hero#HealthController.ResetHealth";
  pilot.setGoal(g);
  // Longer than the 2 s cooldown, so the wait left from the last tap cannot hold the call back.
  step(2.1f);
  EXPECT_FLOAT_EQ(w.heroChar().getCurrentHealth(), 100.0f);

  // Listed in menuButtons all along, but inactive until now, so it was not tapped.
  EXPECT_EQ(w.comp<TapProbe>("HUD/Next")->taps, 0);
  std::vector<std::string> seen;
  pilot.onActivity = [&](const std::string& a) { seen.push_back(a); };
  w.obj("HUD/Next")->setActive(true);
  step(1.5f);
  // 90 frames gave two taps, so the pilot pauses between them instead of tapping on each frame.
  EXPECT_EQ(w.comp<TapProbe>("HUD/Next")->taps, 2) << "tapped again while it still shows";
  EXPECT_EQ(seen.front(), "tap HUD/Next");
  // A greyed-out button is left alone.
  w.comp<Button>("HUD/Next")->setInteractable(false);
  step(1.5f);
  EXPECT_EQ(w.comp<TapProbe>("HUD/Next")->taps, 2);
}

// `kalkan play --scene NAME --autopilot` hands the controls to the autopilot.
TEST(Autopilot, PlaysASceneOfTheContentFromTheCommand) {
  // Separate folders for content and save, so the run touches neither the real content nor a
  // player's progress.
  kalkan::test::TempFolder content, save;
  std::filesystem::create_directories(content / "scenes");
  kalkan::test::writeBytes(content / "scenes.json", R"({"scenes": ["Arena"]})");
  kalkan::test::writeBytes(content / "assets.json", R"({"pictures": [], "clips": []})");
  // The item list is taken from the source tree; the other content files are written here with the
  // least the run needs.
  std::filesystem::copy_file(std::string(KALKAN_SOURCE_DIR) + "/content/items.json", content / "items.json");
  kalkan::test::writeBytes(content / "scenes" / "Arena.json",
                           "{\"objects\": [" + KitWorld::floor() + ", " + KitWorld::hero() + ", " +
                               KitWorld::soldier("S1", "[3, 0, 8]", R"("maxHealth": 20, "attackDamage": 1)") + ", " +
                               KitWorld::soldier("S2", "[-4, 0, 12]", R"("maxHealth": 20, "attackDamage": 1)") + "]}");
  SessionOptions o;
  o.contentDir = content.path();
  o.saveDir = save.path();
  std::ostringstream out, err;
  ASSERT_EQ(runPlay(o, "Arena", 20.0, true, out, err), 0) << err.str();
  std::string timeline = out.str();
  EXPECT_NE(timeline.find("autopilot fight S1"), std::string::npos) << timeline;
  EXPECT_NE(timeline.find("autopilot fight S2"), std::string::npos) << timeline;
  EXPECT_NE(timeline.rfind("autopilot idle"), std::string::npos) << timeline;
  // Without the flag nobody plays.
  std::ostringstream out2;
  // The same content with the flag off, printed to a new stream so that the first timeline cannot
  // match.
  ASSERT_EQ(runPlay(o, "Arena", 5.0, false, out2, err), 0) << err.str();
  EXPECT_EQ(out2.str().find("autopilot"), std::string::npos);
}
