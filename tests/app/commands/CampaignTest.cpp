#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "app/commands/Campaign.h"
#include "app/commands/Commands.h"
#include "app/commands/SaveTool.h"
#include "platform/load/SceneLoader.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace kalkan;
namespace fs = std::filesystem;

namespace {

using test::TempDir;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The output of a campaign without its last words on wall time, which differ run to run.
std::string table(const std::string& out) { return std::regex_replace(out, std::regex(R"(; [0-9.]+ s wall)"), ""); }

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome campaign(const fs::path& save, CampaignOptions c, std::uint64_t seed = 1, const fs::path& content = {}) {
  SessionOptions o;
  o.saveDir = save;
  o.seed = seed;
  o.contentDir = content;
  std::ostringstream out, err;
  Outcome r;
  r.status = runCampaign(o, c, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

void setKeys(const fs::path& save, std::initializer_list<std::pair<const char*, const char*>> keys) {
  Log log;
  std::ostringstream out, err;
  for (const auto& [k, v] : keys) ASSERT_EQ(saveSet(save, k, v, false, false, out, err, log, 0), 0) << err.str();
}

}  // namespace

// The checked-in scenes, templates and string tables are what the generator writes
// from the level table today: a row edited without regenerating fails here.
TEST(CampaignContent, GeneratedFilesMatchTheGenerator) {
  TempDir d;
  const fs::path src = KALKAN_SOURCE_DIR;
  const std::string cmd = "python3 \"" + (src / "tools/gen_content.py").string() + "\" --out \"" + d.path.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  int files = 0;
  for (const auto& f : fs::recursive_directory_iterator(d.path)) {
    if (!f.is_regular_file()) continue;
    ++files;
    const fs::path rel = fs::relative(f.path(), d.path);
    EXPECT_TRUE(slurp(f.path()) == slurp(src / "content" / rel))
        << "content/" << rel.string() << " differs from what tools/gen_content.py writes; run it and commit";
  }
  EXPECT_GT(files, 62);
}

// Every scene of the list loads and runs a few seconds without an error in the log.
TEST(CampaignContent, EverySceneLoadsAndPlaysAFewSeconds) {
  kalkan::test::TestWorld w{kalkan::test::TestWorld::GameContent{}};
  const auto names = w.content->sceneNames();
  ASSERT_EQ(names.size(), 65u);
  for (const auto& name : names) {
    const std::size_t before = w.log().lines().size();
    ASSERT_TRUE(w.engine->module<SceneLoader>().loadScene(name)) << name;
    w.run(3.0f);
    for (std::size_t i = before; i < w.log().lines().size(); ++i)
      EXPECT_NE(w.log().lines()[i].level, LogLevel::Error) << name << ": " << w.log().lines()[i].text;
    EXPECT_EQ(w.engine->module<SceneLoader>().activeSceneName() == name || name == "Splash", true) << name;
  }
}

TEST(Campaign, PlaysTheRangeOnAnEmptySaveTheSameWayForTheSameSeed) {
  TempDir a, b;
  CampaignOptions c;
  c.to = 3;
  c.reportDir = a.path / "report";
  const Outcome first = campaign(a.path / "save", c, 5);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  for (const char* level : {"Level1:", "Level2:", "Level3:"})
    EXPECT_NE(first.out.find(std::string(level) + " completed in "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Level4 unlocked"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("level    result"), std::string::npos) << first.out;
  const std::string csv = slurp(c.reportDir / "campaign.csv");
  EXPECT_EQ(csv.rfind("level,result,tries,gameSeconds,kills,deaths,gold,equipment,equipmentKeys\nLevel1,completed,1,", 0),
            0u) << csv;
  // The items by the names the shop shows, in the run's language, and by key in a column of their own.
  EXPECT_NE(csv.find(",\"Sword 1, Shield 1, Bow 1, Armour 1\",Kilic1 Kalkan1 Yay1 Armor1\n"), std::string::npos) << csv;
  EXPECT_NE(first.out.find("  Sword 1, Shield 1, Bow 1, Armour 1\n"), std::string::npos) << first.out;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
  EXPECT_NE(slurp(c.reportDir / "campaign.svg").find("<polyline"), std::string::npos);

  c.reportDir.clear();
  const Outcome again = campaign(b.path / "save", c, 5);
  EXPECT_EQ(table(again.out), table(first.out).substr(0, table(first.out).find("report in")));
  // Played already: nothing left in the range.
  const Outcome done = campaign(a.path / "save", c, 5);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out.find("Level1:"), std::string::npos) << done.out;
  EXPECT_EQ(done.out, "nothing left to play: Level1 to Level3 are completed in this save\n");
}

TEST(Campaign, StopsWhenALevelFailsThreeTimesInARow) {
  // The content with soldiers no hero survives.
  TempDir d;
  const fs::path content = d.path / "content";
  fs::copy(fs::path(KALKAN_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  for (const char* t : {"Soldier", "HeavySoldier"}) {
    const fs::path file = content / "templates" / (std::string(t) + ".json");
    std::string text = slurp(file);
    text = std::regex_replace(text, std::regex(R"("attackDamage": [0-9]+)"), R"("attackDamage": 500)");
    text = std::regex_replace(text, std::regex(R"("maxHealth": [0-9]+)"), R"("maxHealth": 100000)");
    std::ofstream(file, std::ios::trunc) << text;
  }
  CampaignOptions c;
  c.to = 2;
  const Outcome r = campaign(d.path / "save", c, 1, content);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Level1: failed in 3 tries"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Level1 failed 3 times in a row"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Level3 not reached"), std::string::npos) << r.out;
}

TEST(Campaign, RefusesALockedStartAndABackwardRange) {
  TempDir d;
  CampaignOptions c;
  c.from = 5;
  c.to = 6;
  Outcome r = campaign(d.path / "save", c);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Level5 is locked in this save; the first level it can play is Level1 (start with --from 1)"),
            std::string::npos) << r.err;
  c.from = 6;
  c.to = 5;
  r = campaign(d.path / "save", c);
  EXPECT_EQ(r.status, 2);
}

// The tournament lasts longer with the best sword, shield and armour than with the
// starting ones, on the same seed.
TEST(Tournament, BetterEquipmentLastsLonger) {
  auto seconds = [](const fs::path& save) {
    SessionOptions o;
    o.saveDir = save;
    o.seed = 2;
    std::ostringstream out, err;
    EXPECT_EQ(runPlay(o, "Tournament", 3000, true, out, err), 0) << err.str();
    std::smatch m;
    const std::string t = out.str();
    EXPECT_TRUE(std::regex_search(t, m, std::regex(R"(tournament: (\d+) kills, ([0-9.]+) s, wave (\d+))"))) << t;
    EXPECT_NE(t.find("result: Title \"Tournament over\" Kills \""), std::string::npos) << t;
    return m.empty() ? 0.0 : std::stod(m[2]);
  };
  TempDir plain, best;
  setKeys(best.path, {{"Kilic1", "0"}, {"Kilic8", "1"}, {"Kilic8Acik", "1"}, {"Kalkan1", "0"}, {"Kalkan7", "1"},
                      {"Kalkan7Acik", "1"}, {"Armor1", "0"}, {"Armor3", "1"}, {"Armor3Acik", "1"}});
  const double starting = seconds(plain.path);
  const double equipped = seconds(best.path);
  EXPECT_GT(starting, 20.0);
  EXPECT_GT(equipped, starting * 1.5);
}
