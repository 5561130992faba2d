/*
 * Plays whole campaigns, tournaments and balance sweeps through the command functions and checks
 * their status, printed text and report files. Progress lives in the save folder, so a second run
 * on the same folder goes on from the first, and an empty folder starts afresh. Tests that need a
 * level no hero can win play an altered copy of the content. Two content tests come first: one
 * compares checked-in files with the generator's, the other runs each scene briefly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "app/commands/Balance.h"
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

// A file that cannot be opened reads as empty, so a missing report shows up as a failed check
// rather than an exception.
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

// Runs a campaign in this process with both streams caught. Passing the same save again continues
// from its progress; an empty content leaves the session's content directory empty too.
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

// Values are given as text, as the save tool takes them. A failed ASSERT leaves only this helper,
// not the test that called it.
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
    // EXPECT_TRUE on the comparison keeps two whole files out of the failure message. The loop
    // walks what the generator wrote, so other files under content are passed over.
    EXPECT_TRUE(slurp(f.path()) == slurp(src / "content" / rel))
        << "content/" << rel.string() << " differs from what tools/gen_content.py writes; run it and commit";
  }
  // Without a floor on the count, a generator that wrote nothing would pass.
  EXPECT_GT(files, 62);
}

// Every scene of the list loads and runs a few seconds without an error in the log.
TEST(CampaignContent, EverySceneLoadsAndPlaysAFewSeconds) {
  kalkan::test::TestWorld w{kalkan::test::TestWorld::GameContent{}};
  const auto names = w.content->sceneNames();
  ASSERT_EQ(names.size(), 65u);
  for (const auto& name : names) {
    // The log goes on growing from scene to scene, so only the lines added by this one are
    // searched.
    const std::size_t before = w.log().lines().size();
    ASSERT_TRUE(w.engine->module<SceneLoader>().loadScene(name)) << name;
    w.run(3.0f);
    for (std::size_t i = before; i < w.log().lines().size(); ++i)
      EXPECT_NE(w.log().lines()[i].level, LogLevel::Error) << name << ": " << w.log().lines()[i].text;
    // Splash alone may have given way to another scene by the end of its 3 s.
    EXPECT_EQ(w.engine->module<SceneLoader>().activeSceneName() == name || name == "Splash", true) << name;
  }
}

TEST(Campaign, PlaysTheRangeOnAnEmptySaveTheSameWayForTheSameSeed) {
  // a's save is played and then tried again with nothing left to play; b's repeats the first run
  // from empty.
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
  EXPECT_EQ(csv.rfind("level,result,tries,gameSeconds,kills,deaths,gold,equipment,equipmentKeys,advertGold,owned\nLevel1,completed,1,", 0),
            0u) << csv;
  // The items by the names the shop shows, in the run's language, and by key in a column of their own.
  EXPECT_NE(csv.find(",\"Sword 1, Shield 1, Bow 1, Armour 1\",Kilic1 Kalkan1 Yay1 Armor1,"), std::string::npos) << csv;
  EXPECT_NE(first.out.find("  Sword 1, Shield 1, Bow 1, Armour 1\n"), std::string::npos) << first.out;
  // The header and one row each for Level1 to Level3.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
  // The village road's gang is beaten on the way: a road level counts its kills too.
  const std::size_t road = csv.find("\nLevel2,");
  ASSERT_NE(road, std::string::npos);
  std::istringstream row(csv.substr(road + 1));
  std::string field;
  // Kills is the fifth column. Splitting at bare commas works up to there because the quoted
  // equipment list, with commas of its own, comes later.
  for (int i = 0; i < 5; ++i) std::getline(row, field, ',');
  EXPECT_GT(std::stoi(field), 0) << csv;
  EXPECT_NE(slurp(c.reportDir / "campaign.svg").find("<polyline"), std::string::npos);

  c.reportDir.clear();
  const Outcome again = campaign(b.path / "save", c, 5);
  // This run writes no report, so the first output is cut where it begins to tell of its report;
  // the wall times are taken out of both.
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
  // A range that ends at Level2 aims to open Level3, just as the range to Level3 above reports
  // Level4 unlocked.
  EXPECT_NE(r.out.find("Level3 not reached"), std::string::npos) << r.out;
}

TEST(Campaign, RefusesALockedStartAndABackwardRange) {
  TempDir d;
  CampaignOptions c;
  c.from = 5;
  c.to = 6;
  // The range itself is in order, but this empty save has not opened Level5: status 1. The
  // backward range below is a mistake in the options and gives 2.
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
  // Plays one tournament on the given save and returns the seconds it lasted, read from the
  // printed summary. The checks inside are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  auto seconds = [](const fs::path& save) {
    SessionOptions o;
    o.saveDir = save;
    o.seed = 2;
    std::ostringstream out, err;
    EXPECT_EQ(runPlay(o, "Tournament", 3000, true, out, err), 0) << err.str();
    std::smatch m;
    // The match keeps iterators into the searched string, so the output needs a name that outlives
    // it.
    const std::string t = out.str();
    EXPECT_TRUE(std::regex_search(t, m, std::regex(R"(tournament: (\d+) kills, ([0-9.]+) s, wave (\d+))"))) << t;
    EXPECT_NE(t.find("result: Title \"Tournament over\" Kills \""), std::string::npos) << t;
    // A missing summary has already been reported; returning 0 avoids converting an empty string,
    // which would throw.
    return m.empty() ? 0.0 : std::stod(m[2]);
  };
  TempDir plain, best;
  // Sets the starting sword, shield and armour to 0 and the better ones to 1, along with their
  // Acik keys. The bow keys are left alone, so the bow plays no part in the comparison.
  setKeys(best.path, {{"Kilic1", "0"}, {"Kilic8", "1"}, {"Kilic8Acik", "1"}, {"Kalkan1", "0"}, {"Kalkan7", "1"},
                      {"Kalkan7Acik", "1"}, {"Armor1", "0"}, {"Armor3", "1"}, {"Armor3Acik", "1"}});
  const double starting = seconds(plain.path);
  const double equipped = seconds(best.path);
  EXPECT_GT(starting, 20.0);
  EXPECT_GT(equipped, starting * 1.5);
}

// The content with Level1's soldiers beyond any hero; the road of Level2 as it is.
static fs::path deadlyLevel1(const fs::path& dir) {
  const fs::path content = dir / "content";
  fs::copy(fs::path(KALKAN_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  std::string soldier = slurp(content / "templates" / "Soldier.json");
  soldier = std::regex_replace(soldier, std::regex(R"("attackDamage": [0-9]+)"), R"("attackDamage": 5000)");
  soldier = std::regex_replace(soldier, std::regex(R"("maxHealth": [0-9]+)"), R"("maxHealth": 100000)");
  soldier = std::regex_replace(soldier, std::regex(R"("name": "Soldier")"), R"("name": "Deadly")");
  // Deadly is a new template beside Soldier, which stays unchanged, so scenes that still name
  // Soldier keep their usual strength.
  std::ofstream(content / "templates" / "Deadly.json", std::ios::trunc) << soldier;
  const fs::path level = content / "scenes" / "Level1.json";
  // The x delimiter is needed because the pattern itself contains a closing bracket followed by a
  // quote, which would end a plain raw string. The scene is read whole before the next line
  // truncates it.
  const std::string text = std::regex_replace(slurp(level), std::regex(R"x("@(Soldier|Raider)")x"), R"("@Deadly")");
  std::ofstream(level, std::ios::trunc) << text;
  return content;
}

// With the starting kit a level gets one try, and a lost one is passed over: the next is
// opened and played. Adverts before each level pay through the menu's button.
TEST(Campaign, StartingKitTriesEachLevelOnceAndAdvertsPayBeforeEachLevel) {
  TempDir d;
  CampaignOptions c;
  c.to = 2;
  c.startKit = true;
  c.adverts = 2;
  c.reportDir = d.path / "report";
  const Outcome r = campaign(d.path / "save", c, 1, deadlyLevel1(d.path));
  // With a single try for each level a lost one does not fail the run, so the status is 0; the
  // campaign stopped after three losses ends with 1.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Level1: failed in 1 try"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Level2: completed in 1 try"), std::string::npos) << r.out;
  std::vector<CampaignRow> rows;
  ASSERT_TRUE(readCampaignCsv(c.reportDir / "campaign.csv", rows));
  ASSERT_EQ(rows.size(), 2u);
  // Two adverts of 10 gold before each level; nothing bought with the starting kit.
  EXPECT_EQ(rows[0].advertGold, 20);
  // Counted for this level alone: a running total would be 40.
  EXPECT_EQ(rows[1].advertGold, 20);
  EXPECT_EQ(rows[0].owned, "");
  EXPECT_EQ(rows[1].equipment, "Sword 1, Shield 1, Bow 1, Armour 1");
  EXPECT_EQ(rows[1].equipmentKeys, "Kilic1 Kalkan1 Yay1 Armor1");
}

TEST(Campaign, SkipFailedGoesPastALevelLostThreeTimes) {
  TempDir d;
  CampaignOptions c;
  c.to = 2;
  // Three losses in a row stopped the earlier campaign with status 1; this option lets the same
  // failure lead on to Level2.
  c.skipFailed = true;
  const Outcome r = campaign(d.path / "save", c, 1, deadlyLevel1(d.path));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Level1: failed in 3 tries"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Level2: completed"), std::string::npos) << r.out;
}

TEST(Balance, ReadsCampaignReportsAndRefusesOthers) {
  TempDir d;
  const fs::path good = d.path / "good.csv", bad = d.path / "bad.csv";
  // The rows hold commas inside quotes, doubled quotes, an empty equipmentKeys field and an empty
  // last field, each of which the reader must take without shifting columns.
  std::ofstream(good) << "level,result,tries,gameSeconds,kills,deaths,gold,equipment,equipmentKeys,advertGold,owned\n"
                         "Level3,completed,2,80.5,7,1,42,\"Sword 8, Shield 2\",Kilic8 Kalkan2 Yay1 Armor1,20,\"Kilic6 Kilic7\"\n"
                         "Level4,failed,3,200.0,3,3,12,\"odd, \"\"quoted\"\"\",,0,\n";
  std::ofstream(bad) << "level,result,tries\nLevel3,completed,two\n";
  std::vector<CampaignRow> rows;
  ASSERT_TRUE(readCampaignCsv(good, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].level, 3);
  EXPECT_TRUE(rows[0].completed);
  EXPECT_EQ(rows[0].tries, 2);
  EXPECT_EQ(rows[0].owned, "Kilic6 Kilic7");
  EXPECT_FALSE(rows[1].completed);
  EXPECT_EQ(rows[1].equipment, "odd, \"quoted\"");
  std::vector<CampaignRow> none;
  EXPECT_FALSE(readCampaignCsv(bad, none));
  EXPECT_FALSE(readCampaignCsv(d.path / "absent.csv", none));

  // Folded per level: first-try wins, means, what every run owned.
  std::vector<BalanceLevel> levels(2);
  levels[0].level = 3;
  levels[1].level = 4;
  addCampaign(levels, 3, rows);
  // Level3's row is folded in a second time, so Level3 counts two runs and Level4 one.
  addCampaign(levels, 3, {rows[0]});
  EXPECT_EQ(levels[0].runs, 2);
  EXPECT_EQ(levels[0].firstTryWins, 0);  // won, but at the second try
  EXPECT_EQ(levels[1].runs, 1);
  // The owned list is split at spaces, and both runs held Kilic6.
  EXPECT_EQ(levels[0].owners["Kilic6"], 2);
}

// Two seeds, both kits, two levels: every campaign in a process of its own; the same
// seeds give the same report.
TEST(Balance, PlaysSeedsInParallelAndReportsTheSameForTheSameSeeds) {
  TempDir d;
  BalanceOptions b;
  b.firstSeed = 1;
  b.lastSeed = 2;
  b.to = 2;
  b.jobs = 4;
  b.program = KALKAN_BINARY;
  b.reportDir = d.path / "one";
  std::ostringstream out, err;
  ASSERT_EQ(runBalance(b, out, err), 0) << out.str() << err.str();
  const std::string csv = slurp(b.reportDir / "balance.csv");
  EXPECT_EQ(csv.rfind("level,kit,runs,firstTryWinRate,", 0), 0u) << csv;
  EXPECT_NE(csv.find("\nLevel1,bought,2,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nLevel2,start,2,"), std::string::npos) << csv;
  // The header and four rows: two levels by two kits, with both seeds folded into each row.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
  const std::string svg = slurp(b.reportDir / "balance.svg");
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(out.str().find("Level2 "), std::string::npos) << out.str();

  b.reportDir = d.path / "two";
  // One job at a time instead of four: the order in which the campaigns finish must not show in
  // the report.
  b.jobs = 1;
  std::ostringstream again;
  ASSERT_EQ(runBalance(b, again, err), 0) << err.str();
  EXPECT_EQ(slurp(b.reportDir / "balance.csv"), csv);
  EXPECT_EQ(slurp(b.reportDir / "balance.svg"), svg);

  b.from = 3;
  b.to = 2;
  EXPECT_EQ(runBalance(b, again, err), 2);
}
