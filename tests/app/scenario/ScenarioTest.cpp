#include <gtest/gtest.h>

#include <sstream>

#include "app/scenario/Scenario.h"
#include "progression/ProgressionWorld.h"

using namespace kalkan;
using kalkan::test::ProgressionWorld;

namespace {

// A designer's view of a level: counters and the referee read and driven by name.
TEST(ProgressionScenario, FiveKillsCompleteTheLevelAsAScenarioSeesIt) {
  const std::string objects = "[" + ProgressionWorld::hero() + ", " +
                              ProgressionWorld::hud(std::string(ProgressionWorld::kMoney) + ", " +
                                                    ProgressionWorld::referee(R"("experienceBase": 5)")) +
                              "]";
  const std::string kill = R"({"at": 1.0, "call": "HUD#CanBari.AddExp"})";
  Json scenario = Json::parse(R"({
    "name": "five kills", "sceneName": "Level2",
    "save": {"CurrentMoney": {"protected": 20}},
    "steps": [)" + kill + "," + kill + "," + kill + "," + kill + "," + kill + R"(,
      {"at": 1.5, "expect": {"field": {"#CanBari.experience": 5, "HUD#MoneyManager.currentGold": 20,
                                       "HUD#CanBari.died": false, "#Silah.Mount": false},
                             "scale": {"HUD/ExpBar": [1, 1, 1]}, "active": {"HUD/LevelMenu": false}}},
      {"at": 3.5, "expect": {"timeScale": 0, "active": {"HUD/LevelMenu": true}, "text": {"HUD/Gold": "21"},
                             "saved": {"Level3": 1, "CurrentMoney": {"protected": 21}},
                             "analytics": ["Level2Completed"], "ads": ["interstitial", "banner"]}}],
    "until": 4.0})");
  scenario["objects"] = Json::parse(objects);
  std::ostringstream out, err;
  SessionOptions o;
  EXPECT_EQ(runScenario(scenario, "five-kills.json", o, out, err), 0) << out.str() << err.str();
}

}  // namespace
