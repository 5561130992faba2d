/*
 * Feeds scenarios written as JSON to runScenario and judges them by return code and error text.
 * The first test plays a level made from shared building blocks and expects 0. The second feeds it
 * misnamed save keys, expects 2 with a message for each, and then shows that a key listed on
 * purpose passes.
 */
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
  // One kill as a step that calls an operation by name; it is spliced in five times, all at second
  // 1.0, to reach the experienceBase of 5.
  const std::string kill = R"({"at": 1.0, "call": "HUD#CanBari.AddExp"})";
  // At 1.5 s the five kills are counted, but gold is still 20 and the menu hidden. By 3.5 s the
  // level is complete: gold is 20 + 1 = 21, Level3 is saved and the menu shows. The time scale is
  // then 0, yet the run still has to reach its end at 4.0, so these times cannot be counted in
  // scaled time.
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
  // The objects are parsed apart and joined here, before the run reads them.
  scenario["objects"] = Json::parse(objects);
  std::ostringstream out, err;
  SessionOptions o;
  EXPECT_EQ(runScenario(scenario, "five-kills.json", o, out, err), 0) << out.str() << err.str();
}

// A key of the saved progress the game never reads is a typo: found before the run, named
// with the key meant, unless the scenario lists it as named on purpose.
TEST(ScenarioCheck, SaveKeysTheGameNeverReadsAreNamedWithTheNearestItReads) {
  // Each pair is a fragment of scenario members and the message it must cause. Step numbers count
  // from 0, so the second step is steps[1]. Listing "Stray" does not excuse "Stary": the exemption
  // is for the exact spelling. The list is checked too: it must be an array, and a key the game
  // reads may not stand in it.
  const std::pair<const char*, const char*> cases[] = {
      {R"("save": {"Levle2": 1})", "save.Levle2: the game never reads \"Levle2\"; the nearest key it reads is Level2"},
      {R"("steps": [{"at": 0, "expect": {"saved": {"CurentMoney": {"protected": 0}}}}])",
       "steps[0]: expect.saved.CurentMoney: the game never reads \"CurentMoney\"; the nearest key it reads is "
       "CurrentMoney"},
      {R"("steps": [{"at": 0, "kill": true}, {"at": 0, "expect": {"committed": {"volume": null}}}])",
       "steps[1]: expect.committed.volume: the game never reads \"volume\"; the nearest key it reads is Volume"},
      {R"("unreadKeys": ["Stray"], "save": {"Stary": 1})", "save.Stary: the game never reads"},
      {R"("unreadKeys": ["Level2"])", "unreadKeys: the game reads \"Level2\"; it need not be listed"},
      {R"("unreadKeys": "Stray")", "unreadKeys: expected an array"},
  };
  for (const auto& [keys, want] : cases) {
    const Json scenario = Json::parse(std::string(R"({"objects": [], "until": 1, )") + keys + "}");
    std::ostringstream out, err;
    EXPECT_EQ(runScenario(scenario, "keys.json", SessionOptions{}, out, err), 2) << keys;
    // The message starts with the file name handed to runScenario, so the reader knows which
    // scenario to correct.
    EXPECT_NE(err.str().find(std::string("keys.json: ") + want), std::string::npos) << keys << "\n" << err.str();
  }
  // Listed, it is written and read like any other.
  const Json listed = Json::parse(R"({"objects": [], "until": 1, "unreadKeys": ["Stray"], "save": {"Stray": 3},
    "steps": [{"at": 0.5, "expect": {"saved": {"Stray": 3}, "committed": {"Stray": 3}}}]})");
  std::ostringstream out, err;
  // One entry in unreadKeys covers the key in the save as well as in both expectations.
  EXPECT_EQ(runScenario(listed, "keys.json", SessionOptions{}, out, err), 0) << out.str() << err.str();
}

}  // namespace
