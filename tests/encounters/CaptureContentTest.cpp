/*
 * Plays the capture levels from the game's own content, so a mismatch between scene data and code
 * shows up here. The first test works on the loaded Level1 scene directly: the hero stands in the
 * zone, the capture counts the surviving soldiers, killing them opens the menu, and its button
 * leads to Level2. The other test hands runScenario JSON scripts whose timed steps move the hero
 * or state what must hold at that moment.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/scenario/Scenario.h"
#include "encounters/CaptureSystem.h"
#include "platform/kit/MeleeSoldierAI.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/load/SceneLoader.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "progression/CanBari.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// Runs a JSON script with a fixed seed and returns runScenario's result, which the callers expect
// to be 0. Both streams are joined in output so that a failed expectation can print them.
int scenario(const std::string& json, std::string& output) {
  std::ostringstream out, err;
  SessionOptions o;
  o.seed = 3;
  int rc = runScenario(Json::parse(json), "capture.json", o, out, err);
  output = out.str() + err.str();
  return rc;
}

}  // namespace

TEST(CaptureContent, Level1IsCapturedByStandingInTheZone) {
  TestWorld w{TestWorld::GameContent{}};
  w.loadContentScene("Level1");
  auto* zone = w.comp<CaptureSystem>("Zone");
  ASSERT_NE(zone, nullptr);
  // The zone's own count, without the companions' kills.
  w.obj("Companion")->setActive(false);
  w.obj("Wolf")->setActive(false);
  w.run(1.0f);
  EXPECT_TRUE(zone->getSpawnedEnemies().empty()) << "nothing spawns while the hero is away";

  w.obj("Player")->setPosition({0, 0, 20});
  ASSERT_TRUE(w.runUntil([&] { return zone->isCaptured(); }, 21.0f));
  EXPECT_FALSE(zone->spawnerActive);
  EXPECT_TRUE(w.obj("Zone/Captured")->ownActive());
  EXPECT_TRUE(w.obj("HUD/CaptureBar/Captured")->ownActive());
  // Soldiers came every 4 s from the level's templates, aimed at the hero.
  const auto& spawned = zone->getSpawnedEnemies();
  // At one soldier every 4 s, 16 s in the zone yield four wherever the entry falls in the
  // spawner's rhythm.
  ASSERT_GE(spawned.size(), 4u);
  for (const auto& s : spawned) {
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->name() == "Soldier" || s->name() == "HeavySoldier") << s->name();
    EXPECT_EQ(s->component<MeleeSoldierAI>()->getCurrentTarget(), w.obj("Player"));
  }
  // The finalEvent counted the survivors; killing them all completes the level.
  EXPECT_EQ(zone->getExperienceReq(), static_cast<int>(spawned.size()));
  auto* referee = w.comp<CanBari>("HUD");
  EXPECT_FLOAT_EQ(referee->experienceBase, static_cast<float>(spawned.size()));
  // The damage is far above any soldier's health, so one blow kills; each death adds 1 to the
  // shared experience until it reaches experienceBase.
  for (const auto& s : spawned) s->component<MeleeSoldierAI>()->damage(1e30f);
  EXPECT_FLOAT_EQ(CanBari::experience, static_cast<float>(spawned.size()));
  ASSERT_TRUE(w.runUntil([&] { return w.obj("HUD/LevelMenu")->ownActive(); }, 2.5f));
  EXPECT_EQ(w.engine->clock().timeScale(), 0.0f);
  EXPECT_EQ(w.engine->prefs().getInt("Level2"), 1);
  EXPECT_EQ(w.comp<Text>("HUD/Gold")->text(), "1");

  // The next-level button restores the game speed and goes on to Level2.
  ASSERT_TRUE(w.comp<Button>("HUD/LevelMenu/NextLevel")->click());
  EXPECT_EQ(w.engine->clock().timeScale(), 1.0f);
  ASSERT_TRUE(w.runUntil([&] { return w.engine->module<SceneLoader>().activeSceneName() == "Level2"; }, 10.0f));
}

TEST(CaptureContent, ScenariosPlayTheCaptureAndTheTournament) {
  std::string out;
  // The hero enters at 1.0 s and must have captured by 21.5 s. The bar goes 4 s after a capture,
  // so by 25.5 s at the latest, and the step at 26.0 s must find it hidden.
  EXPECT_EQ(scenario(R"({"name": "standing in the zone captures Level1", "scene": "Level1",
      "steps": [
        {"at": 1.0, "move": ["Player", [0, 0, 20]]},
        {"at": 10.0, "expect": {"active": {"Zone/Inside": true, "Zone/Idle": false, "HUD/CaptureBar": true},
                                "field": {"Zone#CaptureSystem.spawnerActive": true}}},
        {"at": 21.5, "expect": {"log": ["Captured"], "field": {"Zone#CaptureSystem.spawnerActive": false},
                                "active": {"Zone/Captured": true, "HUD/CaptureBar/Captured": true}}},
        {"at": 26.0, "expect": {"active": {"HUD/CaptureBar": false}}}],
      "until": 26.5})",
                     out),
            0)
      << out;

  // No step moves the hero in, so he starts inside the ring. The clock shows whole seconds: 8.5 s
  // reads "8", and leaving at 10.5 s freezes it at "10", which still stands at 14.0 s although the
  // game runs on at normal speed.
  EXPECT_EQ(scenario(R"({"name": "leaving the ring ends the tournament", "scene": "Tournament",
      "steps": [
        {"at": 8.5, "expect": {"field": {"Zone#CaptureSystem.spawnerActive": true}, "text": {"HUD/Time": "8"},
                               "active": {"HUD/ResultPanel": false}}},
        {"at": 10.5, "move": ["Player", [0, 0, -30]]},
        {"at": 11.0, "expect": {"log": ["Dışarı çıktın.", "Yarışma Bitti!"], "active": {"HUD/ResultPanel": true},
                                "text": {"HUD/ResultPanel/Time": "10", "HUD/ResultPanel/Kills": "0"},
                                "field": {"Zone#CaptureSystem.spawnerActive": false}}},
        {"at": 14.0, "expect": {"text": {"HUD/Time": "10"}, "timeScale": 1}}],
      "until": 14.5})",
                     out),
            0)
      << out;

  // A hero who only stands there is cut down; that ends the tournament and, 2 s later,
  // the game-over menu stops the game.
  EXPECT_EQ(scenario(R"({"name": "falling in the ring ends the tournament", "scene": "Tournament",
      "steps": [
        {"at": 60.0, "expect": {"log": ["Yarışma Bitti!"], "active": {"HUD/ResultPanel": true, "HUD/OverMenu": true},
                                "field": {"Zone#CaptureSystem.spawnerActive": false, "Player#PlayerCharacter.currentHealth": 0},
                                "timeScale": 0}}],
      "until": 60.5})",
                     out),
            0)
      << out;
}
