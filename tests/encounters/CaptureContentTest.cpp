#include <gtest/gtest.h>

#include <sstream>

#include "app/Scenario.h"
#include "encounters/CaptureSystem.h"
#include "platform/kit/MeleeSoldierAI.h"
#include "platform/kit/PlayerCharacter.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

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
  w.run(1.0f);
  EXPECT_TRUE(zone->getSpawnedEnemies().empty()) << "nothing spawns while the hero is away";

  w.obj("Player")->setPosition({0, 0, 20});
  ASSERT_TRUE(w.runUntil([&] { return zone->isCaptured(); }, 21.0f));
  EXPECT_FALSE(zone->spawnerActive);
  EXPECT_TRUE(w.obj("Zone/Captured")->activeSelf());
  EXPECT_TRUE(w.obj("HUD/CaptureBar/Captured")->activeSelf());
  // Soldiers came every 4 s from the level's templates, aimed at the hero.
  const auto& spawned = zone->getSpawnedEnemies();
  ASSERT_GE(spawned.size(), 4u);
  for (const auto& s : spawned) {
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->name() == "Soldier" || s->name() == "HeavySoldier") << s->name();
    EXPECT_EQ(s->getComponent<MeleeSoldierAI>()->getCurrentTarget(), w.obj("Player"));
  }
  // The finalEvent counted the survivors.
  EXPECT_EQ(zone->getExperienceReq(), static_cast<int>(spawned.size()));
}

TEST(CaptureContent, ScenariosPlayTheCaptureAndTheTournament) {
  std::string out;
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

  EXPECT_EQ(scenario(R"({"name": "leaving the ring ends the tournament", "scene": "Tournament",
      "steps": [
        {"at": 12.5, "expect": {"field": {"Zone#CaptureSystem.spawnerActive": true}, "text": {"HUD/Time": "12"},
                                "active": {"HUD/ResultPanel": false}}},
        {"at": 30.5, "move": ["Player", [0, 0, -30]]},
        {"at": 31.0, "expect": {"log": ["Dışarı çıktın.", "Yarışma Bitti!"], "active": {"HUD/ResultPanel": true},
                                "text": {"HUD/ResultPanel/Time": "30", "HUD/ResultPanel/Kills": "0"},
                                "field": {"Zone#CaptureSystem.spawnerActive": false}}}],
      "until": 31.5})",
                     out),
            0)
      << out;
}
