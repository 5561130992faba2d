/*
 * Checks how the game, its save tool and its content commands behave on bad input, damaged saves
 * and lost files. Some tests call the code directly, while others start the built binary through a
 * shell and judge its exit status and output, since locks, start-up messages and command-line
 * parsing show there as a user meets them. Save tests share one pattern: make a good save, damage
 * or hold it, run a command, then look at what is on disk. Statuses carry meaning throughout: 0
 * for success, 1 for content or expectations that fail, 2 for refused input, and 3 for a save that
 * is in use or lost. Temporary folders keep the tests away from a player's own save.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/commands/Commands.h"
#include "app/commands/SaveTool.h"
#include "app/scenario/Scenario.h"
#include "platform/load/SceneLoader.h"
#include "platform/store/SaveStore.h"
#include "store/TempFolder.h"
#include "support/Shell.h"
#include "support/TestWorld.h"

using namespace kalkan;
namespace fs = std::filesystem;

namespace {

using test::Ran;
using test::shell;

// The real command, as a player or a script runs it.
Ran kalkan(const std::string& args) { return shell(std::string(KALKAN_BINARY) + " " + args); }

// Quotes a path for the shell so that spaces and special characters reach the command unchanged.
// The path itself must hold no single quote.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Creates the parent folders first, so a test can name a nested file directly. Binary mode keeps
// the bytes as given, and the temporary stream closes at the end of the statement, so the file is
// complete before a command reads it.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Runs scenario text in this process and returns its status, with error output appended after
// normal output. With the default empty path no save folder is named in the options.
int scenario(const std::string& json, std::string& output, const fs::path& saveDir = {}) {
  std::ostringstream out, err;
  SessionOptions o;
  o.saveDir = saveDir;
  int rc = runScenario(Json::parse(json), "test.json", o, out, err);
  output = out.str() + err.str();
  return rc;
}

TEST(Readers, NestingFarBeyondAnySceneIsAClearErrorNamingTheFileAndPath) {
  TypeRegistry types;
  registerAllTypes(types);
  auto content = Content::empty(types);
  std::string objects;
  // Each of the 70 objects adds an object and an array level, so the text is 70 x 2 + 1 = 141
  // levels deep. That is under the parser's limit of 256 and over the 64 allowed for nested
  // objects, so the object reader has to be the one that refuses it.
  for (int i = 0; i < 70; ++i) objects += R"({"name": "N", "children": [)";
  for (int i = 0; i < 70; ++i) objects += "]}";
  Json j;
  std::string err;
  ASSERT_TRUE(parseJsonText("[" + objects + "]", j, err)) << err;
  LoadReport report;
  // Nothing is returned for a file that is too deep, not even the levels that were within the
  // limit.
  EXPECT_TRUE(parseObjects(j, "scenes/Deep.json", *content, report).empty());
  std::string path = "N";
  // Builds the path of the last object allowed: one "N" and 63 more make 64 names.
  for (int i = 1; i < 64; ++i) path += "/N";
  EXPECT_NE(report.str().find("scenes/Deep.json: object \"" + path + "\": field \"children\": objects nested more than 64"),
            std::string::npos)
      << report.str().substr(0, 600);
  // Arrays in a field, and a quote or bracket inside a string, which does not count.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // Here 300 brackets pass the 256 limit, so the text parser refuses before any object is read.
  EXPECT_FALSE(parseJsonText(R"({"text": )" + deep + "}", j, err));
  EXPECT_EQ(err, "nested more than 256 levels deep");
  // The brackets now sit inside a string. The escaped quote near the end must not be taken for the
  // end of the string, or the bracket after it would be counted as nesting.
  EXPECT_TRUE(parseJsonText(R"({"text": ")" + std::string(300, '[') + R"(\"["})", j, err)) << err;
}

TEST(Scenario, EveryKeyIsTypeAndRangeChecked) {
  // One malformed scenario and a part of the message it must give. The json member is a printf
  // format whose %s takes the shared objects, so a row may hold no other percent sign.
  struct Case {
    const char* json;
    const char* message;
  };
  const char* scene = R"("objects": [{"name": "Counters", "components": [{"type": "MoneyManager"}]},
                                     {"name": "HUD", "components": [{"type": "CanBari"}]}])";
  // Many values are chosen to look valid after a careless conversion: 4294967297 is 2^32 + 1 and
  // would wrap to 1 in 32 bits, while 1e39 is beyond the largest float, about 3.4e38. Each must be
  // refused, not narrowed.
  const Case cases[] = {
      {R"({"name": 5, %s, "until": 1})", "name: expected a text"},
      {R"({"sceneName": 5, %s, "until": 1})", "sceneName: expected a plain scene name"},
      {R"({"sceneName": "../Menu", %s, "until": 1})", "sceneName: expected a plain scene name"},
      {R"({"seed": -1, %s, "until": 1})", "seed: expected a non-negative 64-bit integer"},
      {R"({"seed": 123456789012345678901234, %s, "until": 1})", "seed: expected a non-negative 64-bit integer"},
      {R"({%s, "until": 1e9})", "until: expected the run's length in seconds, from 0 to 86400"},
      {R"({%s, "until": 1, "steps": [{"at": -1, "key": "k"}]})", "a step needs \"at\""},
      {R"({%s, "until": 1, "steps": [{"at": 0, "call": "Counters#MoneyManager.AddMoney", "arg": "ten"}]})",
       "steps[0].arg: expected an integer"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "call": "Counters#MoneyManager.AddMoney"}]})",
       "takes an integer: give it an \"arg\""},
      {R"({%s, "until": 1, "steps": [{"at": 0, "call": "Counters#MoneyManager.AddMoney", "arg": 1e12}]})",
       "steps[0].arg: out of the 32-bit integer range or not whole"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "call": "HUD#CanBari.AddExp", "arg": 1}]})",
       "steps[0].arg: the operation takes no argument"},
      {R"({%s, "until": 1, "save": {"Level2": 4294967297}})", "save.Level2: expected a 32-bit number"},
      {R"({%s, "until": 1, "save": {"CurrentMoney": {"protected": 4294967297}}})", "save.CurrentMoney: expected a 32-bit"},
      {R"({%s, "until": 1, "save": {"Volume": 1e39}})", "save.Volume: expected a 32-bit number"},
      {R"({%s, "until": 1, "device": {"memoryMb": 1e12}})", "device.memoryMb: expected a whole number"},
      {R"({%s, "until": 1, "device": {"screen": [4294967297, 2]}})", "device.screen: expected [width, height]"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "joystick": [1e39, 0]}]})", "expected [horizontal, vertical]"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "set": {"#Silah.Mount": 3}}]})", "expected true or false"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "kill": true}, {"at": 0.5, "key": "k"}]})", "nothing runs after a kill"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "kill": true}, {"at": 0.5, "expect": {"scene": "Test"}}]})",
       "after a kill only \"committed\" can be read"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "expect": {"text": {"HUD": {"oneOf": []}}}}]})",
       "\"oneOf\" takes a non-empty array"},
      {R"({%s, "until": 1, "steps": [{"at": 0, "expect": {"count": {"analytics": {"X": -1}}}}]})", "expected a count"},
  };
  for (const auto& c : cases) {
    char json[1024];
    // A row together with the shared objects must fit in 1023 characters. snprintf cuts anything
    // longer, and the cut text would no longer be valid JSON.
    std::snprintf(json, sizeof json, c.json, scene);
    SCOPED_TRACE(json);
    std::string out;
    // Status 2 shows that the input was refused; a run with failed expectations would give 1.
    EXPECT_EQ(scenario(json, out), 2);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find("scenario "), std::string::npos) << out;  // nothing ran
  }
}

TEST(Scenario, NewFormsPinDownWhatADesignerCouldNotSayBefore) {
  std::string out;
  // The expectations cover absence as well as presence: "Nowhere" must not exist, the "not" forms
  // require that nothing matched, and a count of 0 has to be accepted as a real expectation.
  // "Hidden" is inactive and still counts as existing.
  EXPECT_EQ(scenario(R"({"objects": [
      {"name": "Label", "components": [{"type": "Text", "text": "hi"}]},
      {"name": "Hidden", "active": false}],
    "device": {"loadSeconds": 2},
    "steps": [
      {"at": 0.1, "press": "LT"},
      {"at": 0.2, "set": {"#Silah.Mount": true}},
      {"at": 0.5, "expect": {
         "buttons": {"LT": true, "RB": false},
         "field": {"#Silah.Mount": true},
         "enabled": {"Label#Text": true},
         "exists": {"Hidden": true, "Nowhere": false},
         "text": {"Label": {"oneOf": ["hello", "hi"]}},
         "notLog": ["Captured"], "notAnalytics": ["Level1Completed"], "notAds": ["interstitial"],
         "count": {"analytics": {"Level1Completed": 0}, "log": {"Captured": 0}}}}],
    "until": 1})", out), 0) << out;
  // Each form fails when it should, naming what it found.
  EXPECT_EQ(scenario(R"({"objects": [{"name": "Label", "components": [{"type": "Text", "text": "hi"}]}],
    "steps": [{"at": 0.5, "expect": {
         "buttons": {"LT": true}, "text": {"Label": {"oneOf": ["a", "b"]}}, "exists": {"Label": false},
         "count": {"log": {"Captured": 1}}}}],
    "until": 1})", out), 1) << out;
  for (const char* s : {"buttons.LT: expected true, actual false", "text.Label: expected {\"oneOf\":[\"a\",\"b\"]}, actual \"hi\"",
                        "exists.Label: expected false, actual true", "count.log.Captured: expected 1, actual 0"})
    EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
}

TEST(Scenario, AKillLeavesOnlyWhatWasCommittedAndATamperedGoldIsKeptAside) {
  std::string out;
  // The gold fails its check and the counter writes its first-run 0 over it; the first save
  // after that keeps the old database aside before it writes.
  EXPECT_EQ(scenario(R"({"objects": [{"name": "Counters", "components": [{"type": "MoneyManager"}]}],
    "save": {"CurrentMoney": {"protected": 20, "tampered": true}, "Level2": 1},
    "steps": [
      {"at": 0.0, "expect": {"committed": {"CurrentMoney": {"protected": 20, "tampered": true}},
                             "saved": {"CurrentMoney": {"protected": 0}}, "log": ["failed its integrity check"],
                             "notLog": ["kept the saved progress"]}},
      {"at": 0.6, "call": "Counters#MoneyManager.AddMoney", "arg": 5},
      {"at": 0.65, "expect": {"log": ["kept the saved progress as it was in"],
                              "committed": {"CurrentMoney": {"protected": 5}, "Level2": 1}}},
      {"at": 0.7, "kill": true},
      {"at": 0.7, "expect": {"committed": {"CurrentMoney": {"protected": 5}, "Level2": 1, "Level3": null}}}],
    "until": 1})", out), 0) << out;
  // The run must say that it ended without a closing save, since what is on disk then comes from
  // the earlier save alone.
  EXPECT_NE(out.find("killed: no closing save"), std::string::npos) << out;
}

TEST(Commands, WhatOpeningTheSaveSaysLeadsTheOutput) {
  test::TempFolder dir;
  // A file that is not a database stands where the save should be. The command still has to
  // succeed, having moved the junk aside and started afresh.
  write(dir / SaveStore::kDatabaseFile, "junk that is not a database");
  auto r = kalkan("play --scene Menu --for 1 --save-dir " + quoted(dir.path()));
  EXPECT_EQ(r.status, 0) << r.output;
  // Only the first line is taken, because the test is about position: a player should learn of the
  // lost progress before the rest of the output.
  const auto first = r.output.substr(0, r.output.find('\n'));
  EXPECT_NE(first.find("log error: The saved progress"), std::string::npos) << r.output;
  EXPECT_NE(first.find("moved it to"), std::string::npos) << r.output;
  // A missing key: every protected value reads 0, and that is said up front too.
  {
    Log log;
    log.setEcho(false);
    // The store is a temporary, destroyed at the end of this statement. No save is called, so the
    // test relies on the store writing the value as it goes.
    SaveStore::openFolder(dir.path(), log)->protectedPrefs().setInt("CurrentMoney", 20);
  }
  fs::remove(dir / SaveStore::kKeyFile);
  r = kalkan("run " + quoted(fs::path(KALKAN_SOURCE_DIR) / "tests/scenarios/level1_autopilot.json") + " --save-dir " +
             quoted(dir.path()));
  // A missing message also fails this check, because find then returns npos, the largest possible
  // value.
  EXPECT_LT(r.output.find("failed its integrity check"), r.output.find("scenario ")) << r.output;
}

TEST(Commands, OneProcessAtATimeOwnsASave) {
  test::TempFolder dir;
  Log log;
  log.setEcho(false);
  // The test process itself holds the save for most of this test, which is why the refusals below
  // must name the test's own process id.
  auto game = SaveStore::openFolder(dir.path(), log);
  ASSERT_TRUE(game->persistent());
  const std::string scenarioFile = quoted(fs::path(KALKAN_SOURCE_DIR) / "tests/scenarios/level1_autopilot.json");
  // One line says who holds it and how the run ends; nothing suggests the run goes on.
  for (const std::string& cmd : {std::string("save set Level2 1"), std::string("save show"), std::string("play --scene Menu --for 1"),
                                 "run " + scenarioFile, std::string("--window"), std::string("play --scene Menu --window")}) {
    SCOPED_TRACE(cmd);
    auto r = kalkan(cmd + " --save-dir " + quoted(dir.path()));
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("in use by process " + std::to_string(::getpid()) + "; stopping with status 3"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--wait"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("will not be kept"), std::string::npos) << r.output;
    // Exactly one newline means that the refusal is the whole output.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
  // The owner keeps the folder whatever becomes of the note naming it.
  ASSERT_TRUE(fs::remove(dir / SaveStore::kLockFile));
  for (const std::string& cmd : {std::string("save set Level2 1"), std::string("play --scene Menu --for 1")}) {
    SCOPED_TRACE(cmd + ", the lock note deleted");
    auto r = kalkan(cmd + " --save-dir " + quoted(dir.path()));
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("in use by another process"), std::string::npos) << r.output;
  }
  // The refused commands must not write a note of their own, which would name a process that does
  // not own the save.
  EXPECT_FALSE(fs::exists(dir / SaveStore::kLockFile));
  // With --wait the tool gets it once the holder lets go.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.reset();
  });
  auto r = kalkan("save set Level2 1 --wait 20 --save-dir " + quoted(dir.path()));
  // Joined before anything is checked, because the thread uses this test's local store by
  // reference.
  release.join();
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Commands, AFailedClosingSaveSaysSoAndExitsNonZero) {
  test::TempFolder dir;
  SessionOptions o;
  o.saveDir = dir.path();
  std::ostringstream out, err;
  auto s = GameSession::open(o, out, err);
  ASSERT_TRUE(s);
  s->engine().prefs().setInt("Level2", 1);
  // Level2 is committed before writes break, so there is a last good save for the message to refer
  // to. Level3 is set afterwards and is the progress that gets lost.
  ASSERT_TRUE(s->store().save());
  s->engine().prefs().setInt("Level3", 1);
  test::breakWrites(dir / SaveStore::kDatabaseFile);  // as a full disk would
  // The session was ending normally, with kExitOk passed in, yet the failed save has to replace
  // that status. Otherwise a script would take the run for a success.
  EXPECT_EQ(s->finish(kExitOk), kExitSaveLost);
  // Writes are restored before the session and the temporary folder are destroyed at the end of
  // the test.
  test::mendWrites(dir / SaveStore::kDatabaseFile);
  EXPECT_NE(out.str().find("the progress since the last good save is not on disk"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("save at"), std::string::npos) << out.str();
}

TEST(Commands, AFolderRemovedUnderARunningGameIsNotReportedAsSaved) {
  test::TempFolder holder;
  // The save is one level below the temporary folder, so it can be removed whole while the
  // captured output beside it survives.
  const fs::path dir = holder / "save";
  {
    SessionOptions o;
    o.saveDir = dir;
    std::ostringstream out, err;
    auto s = GameSession::open(o, out, err);
    ASSERT_TRUE(s);
    s->engine().prefs().setInt("Level2", 1);
    ASSERT_TRUE(s->store().save());
    // The database itself is still there and writable. Losing the key alone must be enough to
    // report the save as lost, since protected values can't be checked without it.
    fs::remove(dir / SaveStore::kKeyFile);
    EXPECT_EQ(s->finish(kExitOk), kExitSaveLost);
    EXPECT_NE(out.str().find("The save key " + (dir / SaveStore::kKeyFile).string() + " was removed or replaced"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("the progress since the last good save is not on disk"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("save at"), std::string::npos) << out.str();
    // Writing a new key while closing would hide the loss: the folder would look complete, but the
    // old protected values would fail their check under the new key.
    EXPECT_FALSE(fs::exists(dir / SaveStore::kKeyFile)) << "a key was written after the fact";
  }
  // The command as a player runs it, the folder removed from under it part-way (a game long
  // enough to outlast the wait for its save, however fast a quiet level plays).
  fs::remove_all(dir);
  const std::string cmd = std::string(KALKAN_BINARY) + " play --scene Level1 --for 30000 --save-dir " + quoted(dir) +
                          " >" + quoted(holder / "out.txt") + " 2>&1";
  // Output goes to a file outside the save folder, so the pipe carries nothing and can't fill up.
  // The pipe is kept only so that pclose can wait for the process and return its status.
  FILE* game = ::popen(cmd.c_str(), "r");
  ASSERT_TRUE(game);
  // Once the save is open (its log is there) and the game is under way.
  for (int i = 0; i < 500 && !fs::exists(dir / "progress.db-wal"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Removal is retried because a file created while the folder is being emptied makes remove_all
  // fail. The error code keeps that from throwing, and the loop ends once the folder is gone.
  for (int i = 0; i < 50 && fs::exists(dir); ++i) {
    std::error_code ec;  // the game may make a file while the folder goes
    fs::remove_all(dir, ec);
  }
  const int st = ::pclose(game);
  std::ifstream in(holder / "out.txt");
  const std::string output{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The exit status below has a meaning only if the process ended by itself and was not killed by
  // a signal.
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 3) << output;
  EXPECT_NE(output.find("The save folder " + dir.string() + " was removed or replaced while the game ran"), std::string::npos)
      << output;
  EXPECT_EQ(output.find("save at"), std::string::npos) << output;
  // Recreating the folder at closing time would leave a save that looks valid but lacks the
  // earlier progress, so it must stay gone.
  EXPECT_FALSE(fs::exists(dir)) << "the game made the folder again";
}

TEST(Commands, ADatabaseThatIsEmptyOrCannotBeWrittenIsKeptAsideBeforeAnythingIsWritten) {
  // One kind of damage: a label for failure output, a function that applies it to the database
  // file, and the reason the command must give. The lambdas capture nothing, which lets them
  // convert to plain function pointers.
  struct Case {
    const char* what;
    void (*damage)(const fs::path& db);
    const char* why;
  };
  const Case cases[] = {
      {"emptied to 0 bytes", [](const fs::path& db) { fs::resize_file(db, 0); }, "the file is empty"},
      {"write version 3 in the header",
       [](const fs::path& db) {
         std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
         // Overwrites one byte in place. Opening for both input and output keeps the rest of the
         // file, whereas output alone would empty it.
         f.seekp(18);
         f.put('\x03');
       },
       "format versions (write 3, read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    ASSERT_EQ(kalkan("save set Level2 1 --save-dir " + quoted(dir.path())).status, 0);
    c.damage(dir / SaveStore::kDatabaseFile);
    // Taken after the damage, so that the copy kept aside can be compared with the file exactly as
    // the command found it.
    const std::string damaged = test::readBytes(dir / SaveStore::kDatabaseFile);
    auto r = kalkan("play --scene Menu --for 1 --save-dir " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0) << r.output;
    const auto first = r.output.substr(0, r.output.find('\n'));
    EXPECT_NE(first.find(c.why), std::string::npos) << r.output;
    EXPECT_NE(first.find("moved it to"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("save at"), std::string::npos) << r.output;
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      // SQLite may leave "-wal" and "-shm" files beside a database. They are left out so that only
      // the database copy itself is counted and compared.
      if (name.rfind("progress.db.damaged-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm")) {
        ++kept;
        EXPECT_EQ(test::readBytes(e.path()), damaged);
      }
    }
    // Exactly one copy: none would mean that the damaged save was thrown away, and two that it was
    // set aside more than once.
    EXPECT_EQ(kept, 1);
    // The new save takes writes again.
    EXPECT_EQ(kalkan("save set Level3 1 --save-dir " + quoted(dir.path())).status, 0);
    EXPECT_NE(kalkan("save show --save-dir " + quoted(dir.path())).output.find("Level3"), std::string::npos);
  }
}

// A read-only file system, as a mount namespace of our own gives one (root or not: chmod
// would not stop root).
TEST(SaveToolHardening, ShowOnAReadOnlyFolderWithALinkForAKeyChangesNothingAndSaysHowItRead) {
  test::TempFolder holder;
  const fs::path dir = holder / "save";
  ASSERT_EQ(kalkan("save set CurrentMoney 20 --protected --save-dir " + quoted(dir)).status, 0);
  ASSERT_EQ(kalkan("save set Level2 1 --save-dir " + quoted(dir)).status, 0);
  // The real key is moved out of the folder and a link to it put in its place. The key is
  // therefore reachable, and the command has to refuse it for being a link, not for being absent.
  fs::rename(dir / SaveStore::kKeyFile, holder / "elsewhere.key");
  fs::create_symlink(holder / "elsewhere.key", dir / SaveStore::kKeyFile);
  // Describes the folder as one string of names and contents, so an added, removed or changed file
  // makes two listings differ. A link is marked as such instead of being read through.
  auto listing = [&dir] {
    std::string all;
    for (const auto& e : fs::directory_iterator(dir))
      all += e.path().filename().string() + (e.is_symlink() ? " link " : " " + test::readBytes(e.path())) + "\n";
    return all;
  };
  const std::string before = listing();
  auto r = kalkan("save show --save-dir " + quoted(dir));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("is a symbolic link, which is never followed"), std::string::npos) << r.output;
  // Plain values can be shown without the key, so a refused key must not hide Level2.
  EXPECT_NE(r.output.find("Level2"), std::string::npos) << r.output;
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(fs::is_symlink(dir / SaveStore::kKeyFile));

  // The probe comes after the first half, so the checks on the link have already run where mount
  // namespaces are not available.
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespace to be had here";
  // The folder is bound onto itself to become a mount of its own, which can then be made
  // read-only. Private propagation keeps the change inside the namespace. The touch is expected to
  // fail: if it succeeded, the "probe" file would show up in the listing compared at the end.
  const std::string inside = "mount --make-rprivate / && mount --bind " + quoted(dir) + " " + quoted(dir) +
                             " && mount -o remount,bind,ro " + quoted(dir) + " && touch " + quoted(dir / "probe") +
                             " 2>/dev/null; " + KALKAN_BINARY + " save show --save-dir " + quoted(dir);
  // The script goes in double quotes because the paths inside it are already in single quotes.
  r = shell("unshare -m sh -c \"" + inside + "\"");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Level2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("on a read-only file system"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("cannot open"), std::string::npos) << r.output;
  EXPECT_EQ(listing(), before);
}

TEST(SaveToolHardening, KeysTheGameKeepsElsewhereAreRefusedAndShownWithTheStoreItReads) {
  test::TempFolder dir;
  Log log;
  log.setEcho(false);
  std::ostringstream out, err;
  // A key with the wrong flags for it and the advice the tool must give. The value "5" is fine in
  // each case, so the choice of store is the only thing wrong.
  struct Case {
    const char* key;
    bool asFloat, asProtected;
    const char* hint;
  };
  for (const Case& c : {Case{"CurrentMoney", false, false, "pass --protected"}, Case{"Volume", false, false, "pass --float"},
                        Case{"Level2", true, false, "neither --float nor --protected"},
                        Case{"Level2", false, true, "neither --float nor --protected"}}) {
    SCOPED_TRACE(c.key);
    // Cleared for each case, so a hint left by the previous one can't satisfy the check.
    err.str("");
    EXPECT_EQ(saveSet(dir.path(), c.key, "5", c.asFloat, c.asProtected, out, err, log), 2);
    EXPECT_NE(err.str().find(c.hint), std::string::npos) << err.str();
  }
  // A refused command must leave no trace, not even an empty database.
  EXPECT_FALSE(fs::exists(dir / SaveStore::kDatabaseFile));
  ASSERT_EQ(saveSet(dir.path(), "CurrentMoney", "20", false, true, out, err, log), 0);
  const std::string longKey(200, 'K');
  // The key is not one the game knows, so anyKey is needed to store it. Its 200 characters are
  // there to test the column layout further down.
  ASSERT_EQ(saveSet(dir.path(), longKey, "1", false, false, out, err, log, 0, /*anyKey=*/true), 0);
  // Written straight into the table, because the tool refuses to put this key in the plain store.
  // The different values, 999 and 20, show which row each remark belongs to.
  ASSERT_EQ(test::sqliteCli(dir / SaveStore::kDatabaseFile, "INSERT INTO plain VALUES('CurrentMoney', 0, 999)"), 0);
  std::ostringstream shown;
  ASSERT_EQ(saveShow(dir.path(), shown, log), 0);
  EXPECT_NE(shown.str().find("CurrentMoney          plain      int    999  (not read: the game keeps this key as protected int)"),
            std::string::npos)
      << shown.str();
  EXPECT_NE(shown.str().find("CurrentMoney          protected  int    20  (the game reads this one)"), std::string::npos)
      << shown.str();
  // A name wider than its column is printed in full and still separated from the next column by
  // two spaces.
  EXPECT_NE(shown.str().find(longKey + "  plain"), std::string::npos) << shown.str();
}

TEST(SaveToolHardening, TheResultReportedIsTheResultOnDisk) {
  test::TempFolder dir;
  Log log;
  log.setEcho(false);
  {
    auto store = SaveStore::openFolder(dir.path(), log);
    store->prefs().setInt("Level2", 1);
    store->prefs().setInt("Level3", 1);
    ASSERT_TRUE(store->save());
    store->prefs().setInt("Level3", 7);
    test::breakWrites(dir / SaveStore::kDatabaseFile);
    // Level3 is 1 on disk and 7 in memory when writes break, so closing has to report failure.
    EXPECT_FALSE(store->close());
    // Writes work again while the store still exists. Its destructor must not slip the 7 in after
    // failure has been reported, which the reopened store confirms by reading 1.
    test::mendWrites(dir / SaveStore::kDatabaseFile);
  }
  auto store = SaveStore::openFolder(dir.path(), log);
  EXPECT_EQ(store->prefs().getInt("Level3"), 1);
}

TEST(ContentValidateHardening, ChecksTheFolderAskedForAndEverySceneNameDataCanLoad) {
  test::TempFolder d;
  write(d / "scenes.json", R"({"scenes": ["Splash", "Menu"]})");
  // "Nowhere" and "Level99" are unknown scenes reached in two ways, through a component's field
  // and through a button's argument. "Menu" is listed and "Restart" is accepted without being a
  // scene, so both have to pass.
  write(d / "scenes/Splash.json", R"({"objects": [{"name": "Logo", "components": [{"type": "Image"},
      {"type": "SplashFade", "splashImage": "Logo#Image", "loadLevel": "Nowhere"}]},
      {"name": "Router", "components": [{"type": "LoadScene"}]},
      {"name": "Go", "components": [{"type": "Button", "onClick": [
        {"call": "Router#LoadScene.ChangeToScene", "arg": "Level99"},
        {"call": "Router#LoadScene.ChangeToScene", "arg": "Restart"},
        {"call": "Router#LoadScene.ChangeToScene", "arg": "Menu"}]}]}]})");
  write(d / "scenes/Menu.json", R"({"objects": [{"name": "Router", "components": [{"type": "LoadScene"}]}]})");
  write(d / "templates/Soldier.json", R"({"object": {"name": "Soldier", "components": [
      {"type": "CaptureSystem", "captureSlider": "Soldier/Bar#Slider", "enemyType": ["@Soldier"], "spawnPoints": ["Soldier"]}],
      "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]}})");
  auto r = kalkan("--content " + quoted(d.path()) + " content validate");
  EXPECT_EQ(r.status, 1) << r.output;
  // The last entry is a warning, not an error: a template that can spawn itself is allowed, but
  // its author should know. "Tournament" comes from the level routing itself and not from the data
  // written above.
  for (const char* s : {"scenes/Splash.json: object \"Logo\": component SplashFade: field \"loadLevel\": no scene named \"Nowhere\"",
                        "scenes/Splash.json: object \"Go\": component Button: field \"onClick\": call 0: no scene named \"Level99\"",
                        "scenes.json: component LoadScene: field \"ChangeToScene\": the level routing loads \"Tournament\"",
                        "warning: templates/Soldier.json: object \"Soldier\": can copy itself through a spawner (@Soldier -> @Soldier)"})
    EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
  EXPECT_EQ(r.output.find("call 1"), std::string::npos) << r.output;  // "Restart" is a word of the routing
  EXPECT_NE(r.output.find("problem(s) in " + d.path().string()), std::string::npos) << r.output;
  // An empty list has to be an error in itself. With no scenes to look at, the check could
  // otherwise pass without having checked anything.
  write(d / "scenes.json", R"({"scenes": []})");
  r = kalkan("content validate " + quoted(d.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("scenes.json: field \"scenes\": the list is empty"), std::string::npos) << r.output;
  r = kalkan("--content " + quoted(fs::path(KALKAN_SOURCE_DIR) / "content") + " content validate");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("content ok in " + (fs::path(KALKAN_SOURCE_DIR) / "content").string()), std::string::npos)
      << r.output;
}

TEST(ContentBake, BakesTheFolderAskedForByEitherSpelling) {
  test::TempFolder d;
  write(d / "scenes.json", R"({"scenes": ["Field"]})");
  write(d / "scenes/Field.json", R"({"objects": [{"name": "Floor", "components": [
      {"type": "NavSurface", "areas": [{"size": [20, 20]}], "bakedMesh": "Field.navmesh"}]}]})");
  // A mesh from the game's own content serves as a witness. Its modification time, compared at the
  // end, shows whether a bake went to the wrong folder.
  const fs::path own = fs::path(KALKAN_SOURCE_DIR) / "content/scenes/Level1.navmesh";
  const auto ownBefore = fs::last_write_time(own);
  for (const std::string& args : {"--content " + quoted(d.path()) + " content bake", "content bake " + quoted(d.path())}) {
    SCOPED_TRACE(args);
    // Removed before each spelling, so the file found afterwards can't be left over from the
    // previous pass.
    fs::remove(d / "scenes/Field.navmesh");
    auto r = kalkan(args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("baked " + (d / "scenes/Field.navmesh").string()), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(d / "scenes/Field.navmesh"));
    EXPECT_EQ(r.output.find("Level1.navmesh"), std::string::npos) << r.output;
  }
  EXPECT_EQ(fs::last_write_time(own), ownBefore) << "the game's own content was baked";
  EXPECT_EQ(kalkan("--content " + quoted(d.path()) + " content validate").status, 0);
  // Naming one folder by the option and another by the argument is refused with status 2 instead
  // of quietly preferring one of them.
  auto r = kalkan("--content " + quoted(d.path()) + " content bake " + quoted(fs::path(KALKAN_SOURCE_DIR) / "content"));
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("two content folders"), std::string::npos) << r.output;
}

// A soldier carrying a spawner of its own template, every frame: the copies stop at the
// bound within the frame it is reached, the run ends (the test's time limit is the hang
// detector), and one line says copies were refused.
TEST(EngineBound, ASelfCopyingTemplateStopsAtTheBoundInTheFrameItIsReached) {
  test::TempFolder d;
  write(d / "scenes.json", R"({"scenes": ["Breed"]})");
  // Shared by the zone in the scene and by the soldier template, so each soldier spawns further
  // soldiers. A spawn time of 0 means no pause between copies.
  const std::string spawner = R"("type": "CaptureSystem", "spawnTime": 0, "spawnerActive": true, "enemyType": ["@Soldier"], )";
  write(d / "scenes/Breed.json", R"({"objects": [{"name": "Spawn"}, {"name": "Zone", "components": [{)" + spawner +
                                     R"("captureSlider": "Zone/Bar#Slider", "spawnPoints": ["Spawn"]}],
      "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]}]})");
  write(d / "templates/Soldier.json", R"({"object": {"name": "Soldier", "components": [{)" + spawner +
                                          R"("captureSlider": "Soldier/Bar#Slider", "spawnPoints": ["Soldier"]}],
      "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]}})");
  {
    TypeRegistry types;
    registerAllTypes(types);
    LoadReport report;
    auto content = Content::open(d.path(), types, report);
    ASSERT_TRUE(report.ok()) << report.str();
    EngineOptions eo;
    eo.echoLog = false;
    // A low bound is reached in few frames and keeps the test quick. The default is exercised by
    // the command at the end.
    eo.maxObjects = 5000;
    Engine e(types, content, nullptr, eo);
    ASSERT_TRUE(e.module<SceneLoader>().loadScene("Breed"));
    std::size_t before = 0;
    int framesAtBound = 0;
    for (int frame = 0; frame < 40; ++frame) {
      e.step();
      std::size_t live = 0;
      // Counts live objects only, as the bound does. The list may also hold objects that are no
      // longer live.
      for (const auto& o : e.objects()) live += Engine::isLive(o.get());
      EXPECT_LE(live, eo.maxObjects) << "frame " << frame;
      if (e.log().contains("live objects reached")) {
        // From the frame the bound is reached on, not one copy more.
        if (framesAtBound++ > 0) {
          EXPECT_EQ(live, before) << "frame " << frame;
        }
      }
      before = live;
    }
    // Ensures that the comparison above really ran over a stretch of frames. If the bound were
    // reached late or not at all, the test would otherwise pass with nothing compared.
    EXPECT_GT(framesAtBound, 10);
    // One line for the whole run, although spawners go on trying in the frames that follow.
    EXPECT_EQ(e.log().count("live objects reached"), 1u);
  }
  // The command at its default bound, as the issue ran it.
  test::TempFolder save;
  auto r = kalkan("--content " + quoted(d.path()) + " play --scene Breed --for 1 --save-dir " + quoted(save.path()));
  EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
  EXPECT_NE(r.output.find("spawn: 200000 live objects reached"), std::string::npos) << r.output.substr(0, 2000);
}

TEST(EngineBound, ATemplateThatCopiesItselfStopsAtTheLiveObjectBound) {
  TypeRegistry types;
  registerAllTypes(types);
  auto content = Content::empty(types);
  auto spec = std::make_shared<ObjectSpec>();
  spec->name = "Wave";
  // The child makes a copy cost two objects, so the odd bound of 101 can't be filled exactly.
  spec->children.emplace_back().name = "Bar";
  content->addTemplate("Wave", spec);
  EngineOptions eo;
  eo.echoLog = false;
  eo.maxObjects = 101;
  Engine e(types, content, nullptr, eo);
  LoadReport r;
  Template t = content->loadTemplate("Wave", r);
  int made = 0;
  for (int i = 0; i < 200; ++i) made += e.spawn(t) != nullptr;
  // Fifty copies make 100 objects, and the next would need 102. It is refused whole: spawn returns
  // null instead of making a parent without its child.
  EXPECT_EQ(made, 50);  // two objects a copy, 101 at most
  EXPECT_EQ(e.log().count("live objects reached"), 1u);

  // The bound is the command's too: Level1's spawners meet a low one within seconds.
  test::TempFolder dir;
  // A low limit given on the command line has to reach the engine, which the number 60 in the
  // message proves.
  auto ran = kalkan("play --scene Level1 --for 13 --autopilot --max-objects 60 --save-dir " + quoted(dir.path()));
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find("spawn: 60 live objects reached"), std::string::npos) << ran.output;
}

TEST(CommandLine, UsageErrorsExitTwoAndNamesAreEscaped) {
  // Covers values that are empty, negative, too large, fractional, not a number or zero, as well
  // as an unknown option and a subcommand without its arguments. None may fall back to a default.
  for (const char* args : {"--save-dir '' play --scene Menu", "play --scene Menu --save-dir ''", "--seed -1",
                           "--seed 12345678901234567890123", "--seed 1.5", "--no-such-option", "save set",
                           "play --scene Menu --for nan", "play --scene Menu --max-objects 0"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(kalkan(args).status, 2);
  }
  test::TempFolder dir;
  // The shell's printf turns \033 into a real escape character, so the scene name carries a
  // sequence that would clear a terminal if it were printed raw.
  auto r = kalkan("play --scene \"$(printf 'Menu\\033[2J')\" --for 1 --save-dir " + quoted(dir.path()));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
  // The name is still shown, with the escape character spelled out as \x1b, so the user can see
  // what was wrong with it.
  EXPECT_NE(r.output.find("Menu\\x1b[2J"), std::string::npos) << r.output;
}

}  // namespace
