/*
 * Exercises the commands that write, list and reset saved progress, against a real database in a
 * temporary folder. Tests usually put state in place with the fixture's set() and read it back
 * with show(), or call the commands directly when the return code or the key check is the point.
 * The expected codes are 0 for done, 2 for refused input and 3 for a folder or database that
 * cannot be used. The streams out and err are shared by the calls of a test, so what they hold
 * depends on when they were last cleared.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "store/TempFolder.h"
#include "app/commands/SaveTool.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace kalkan {
namespace {

namespace fs = std::filesystem;

class SaveTools : public ::testing::Test {
 protected:
  SaveTools() { log.setEcho(false); }
  // Clears both streams first, so afterwards they hold just this call's text; the check for empty
  // output on bad input depends on that. It passes anyKey, so tests may use made-up keys such as
  // "A". A test of the key check has to call saveSet itself.
  int set(const std::string& key, const std::string& value, bool asFloat = false, bool asProtected = false) {
    out.str("");
    err.str("");
    return saveSet(folder.path(), key, value, asFloat, asProtected, out, err, log, 0, /*anyKey=*/true);
  }
  // Lists into a stream of its own, leaving out and err untouched. It expects code 0, so a listing
  // that should fail must go through saveShow directly.
  std::string show() {
    std::ostringstream shown;
    EXPECT_EQ(saveShow(folder.path(), shown, log), 0);
    return shown.str();
  }
  // GoogleTest builds a new fixture for each test, so no key written by one test is seen by
  // another.
  test::TempFolder folder;
  Log log;
  std::ostringstream out, err;
};

// A key the game never reads would be written and silently ignored: it is refused, naming
// the key the game reads that it most likely meant, unless --any-key.
TEST_F(SaveTools, SetRefusesAKeyTheGameNeverReadsNamingTheNearestOne) {
  // The typos differ in kind: swapped letters, wrong case, a dropped letter, a wrong digit and a
  // word cut short.
  struct Case {
    const char* typo;
    const char* nearest;
  } cases[] = {{"Levle2", "Level2"}, {"level7", "Level7"}, {"CurentMoney", "CurrentMoney"},
               {"Kilic9Acik", "Kilic1Acik"}, {"Urdu", "Urduca"}, {"volume", "Volume"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typo);
    err.str("");
    EXPECT_EQ(saveSet(folder.path(), c.typo, "1", false, false, out, err, log), 2);
    EXPECT_NE(err.str().find(std::string("the game never reads ") + c.typo + "; the nearest key it reads is " +
                             c.nearest + " (pass --any-key"),
              std::string::npos) << err.str();
  }
  // Has to come before the any-key call below, which does create the database.
  EXPECT_FALSE(fs::exists(folder / SaveStore::kDatabaseFile)) << "nothing is written";
  EXPECT_EQ(saveSet(folder.path(), "Levle2", "1", false, false, out, err, log, 0, /*anyKey=*/true), 0);
  EXPECT_NE(show().find("Levle2"), std::string::npos);
}

TEST_F(SaveTools, ShowListsEveryKeySortedWithStoreTypeAndValue) {
  EXPECT_NE(show().find("No saved progress"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / SaveStore::kDatabaseFile)) << "show must not create a save";
  // Written out of order, and with the protected key sorting between two plain ones, so the
  // listing must merge both stores into one order.
  ASSERT_EQ(set("Volume", "0.25", true), 0);
  ASSERT_EQ(set("CurrentMoney", "20", false, true), 0);
  ASSERT_EQ(set("Level2", "1"), 0);
  ASSERT_EQ(set("CameraSensitivity", "4", true), 0);
  EXPECT_EQ(show(),
            "CameraSensitivity     plain      float  4\n"
            "CurrentMoney          protected  int    20\n"
            "Level2                plain      int    1\n"
            "Volume                plain      float  0.25\n");
}

TEST_F(SaveTools, ShowMarksTamperedValuesInvalidWithoutTheirNumber) {
  ASSERT_EQ(set("CurrentMoney", "20", false, true), 0);
  // Changes the value column alone, behind the store's back; whatever else the row holds still
  // belongs to 20.
  ASSERT_EQ(test::sqliteCli(folder / SaveStore::kDatabaseFile,
                            "UPDATE protected SET value = 987654 WHERE key = 'CurrentMoney'"),
            0);
  const std::string shown = show();
  EXPECT_NE(shown.find("CurrentMoney"), std::string::npos);
  EXPECT_NE(shown.find("invalid"), std::string::npos);
  // Marking the entry is not enough: the altered number must not be printed at all.
  EXPECT_EQ(shown.find("987654"), std::string::npos);
}

TEST_F(SaveTools, SetAcceptsTheFullRangeAndWritesTheRightStore) {
  // The two ends of the 32-bit range are accepted, and a leading plus sign is allowed.
  ASSERT_EQ(set("A", "-2147483648"), 0);
  ASSERT_EQ(set("B", "+2147483647", false, true), 0);
  ASSERT_EQ(set("C", "-1.5e3", true), 0);
  // set() cleared the earlier output, so this is the line for C alone: -1.5e3 is -1.5 times 1000,
  // printed without an exponent.
  EXPECT_EQ(out.str(), "C = -1500 (plain float)\n");
  auto store = SaveStore::openFolder(folder.path(), log);
  EXPECT_EQ(store->prefs().getInt("A"), -2147483648);
  EXPECT_EQ(store->protectedPrefs().getInt("B"), 2147483647);
  // A protected write must not leave a plain copy beside it.
  EXPECT_FALSE(store->prefs().hasKey("B"));
  EXPECT_EQ(store->prefs().getFloat("C"), -1500.0f);
}

TEST_F(SaveTools, SetRefusesBadInputAndWritesNothing) {
  struct Case {
    const char* key;
    const char* value;
    bool asFloat;
    bool asProtected;
    const char* message;
  };
  // The numbers sit just past the limits: 2147483648 is one above the largest int and -2147483649
  // one below the smallest. The twenty-digit value overflows 64 bits as well and must still be
  // reported as out of range, not as malformed. 1e39 fits a double but exceeds the largest float,
  // about 3.4e38. The last row shows that anyKey does not let an empty key through.
  const Case cases[] = {
      {"Level2", "abc", false, false, "not an integer"},
      {"Level2", "12.5", false, false, "not an integer"},
      {"Level2", " 5", false, false, "not an integer"},
      {"Level2", "5x", false, false, "not an integer"},
      {"Level2", "", false, false, "not an integer"},
      {"Level2", "+", false, false, "not an integer"},
      {"Level2", "2147483648", false, false, "outside the 32-bit integer range"},
      {"Level2", "-2147483649", false, false, "outside the 32-bit integer range"},
      {"Level2", "99999999999999999999", false, false, "outside the 32-bit integer range"},
      {"Volume", "loud", true, false, "not a number"},
      {"Volume", "1e39", true, false, "outside the range of a 32-bit float"},
      {"Volume", "nan", true, false, "finite"},
      {"Volume", "inf", true, false, "finite"},
      {"CurrentMoney", "5", true, true, "integers only"},
      {"", "5", false, false, "key must not be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = '" + c.value + "'");
    EXPECT_EQ(set(c.key, c.value, c.asFloat, c.asProtected), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
  }
  // One check after the loop covers the whole table, since a single accepted row would have
  // created the file.
  EXPECT_FALSE(fs::exists(folder / SaveStore::kDatabaseFile));
}

TEST_F(SaveTools, ResetNeedsYes) {
  ASSERT_EQ(set("Level2", "1"), 0);
  ASSERT_EQ(set("CurrentMoney", "20", false, true), 0);
  out.str("");
  // Without the confirmation the command returns 2 and the keys survive, which the listing proves
  // before the confirmed reset runs.
  EXPECT_EQ(saveReset(folder.path(), false, out, err, log), 2);
  EXPECT_NE(err.str().find("--yes"), std::string::npos);
  EXPECT_NE(show().find("CurrentMoney"), std::string::npos);
  EXPECT_EQ(saveReset(folder.path(), true, out, err, log), 0);
  EXPECT_NE(show().find("No saved progress"), std::string::npos);
}

TEST_F(SaveTools, UnusableFolderFails) {
  // A regular file stands where the folder should be, so no database can be opened beneath it.
  const fs::path notAFolder = folder / "file";
  test::writeBytes(notAFolder, "x");
  // Level2 is a key the game reads, so the key check passes and the failure comes from opening the
  // folder: 3, not 2.
  EXPECT_EQ(saveSet(notAFolder, "Level2", "1", false, false, out, err, log), 3);
  EXPECT_NE(err.str().find("cannot open"), std::string::npos);
  EXPECT_EQ(saveReset(notAFolder, true, out, err, log), 3);
}

TEST_F(SaveTools, ShowEscapesKeysThatAreNotPrintableText) {
  // The bytes ff and fe never occur in valid UTF-8.
  ASSERT_EQ(set("Bad\xff\xfe", "1"), 0);
  // c2 9b is valid UTF-8 for a control character that can start a terminal colour sequence, so
  // being well formed is not enough to be printed raw. The literal is split because the hex escape
  // would otherwise swallow the digits 31.
  ASSERT_EQ(set("C1\xc2\x9b" "31mRed", "2"), 0);
  ASSERT_EQ(set("Kılıç", "3"), 0);
  const std::string shown = show();
  EXPECT_NE(shown.find("Bad\\xff\\xfe"), std::string::npos) << shown;
  EXPECT_NE(shown.find("C1\\xc2\\x9b31mRed"), std::string::npos) << shown;
  // Letters outside ASCII stay readable; escaping every high byte would break this.
  EXPECT_NE(shown.find("Kılıç"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\xff"), std::string::npos);
  EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos);
}

TEST_F(SaveTools, ShowSaysHowItReadAndWhatItCouldNotCheck) {
  ASSERT_EQ(set("CurrentMoney", "20", false, true), 0);
  // Drops the lines logged by the write, so the message below must come from this listing.
  log.clear();
  show();
  EXPECT_TRUE(log.contains("Read the saved progress in " + folder.path().string() + " under a shared lock on the folder"));
  fs::remove(folder / SaveStore::kKeyFile);
  log.clear();
  // With the key file gone the protected value cannot be verified, so it is listed as invalid and
  // the listing still succeeds.
  EXPECT_NE(show().find("invalid"), std::string::npos);
  EXPECT_TRUE(log.contains("there is no save key"));
  EXPECT_FALSE(fs::exists(folder / SaveStore::kKeyFile)) << "show made a key";
  // A damaged database is reported, not moved aside.
  test::writeBytes(folder / SaveStore::kDatabaseFile, "");
  // Calls saveShow directly because show() expects 0. SQLite itself takes a zero-byte file for a
  // new, empty database, so this case has to be told apart from having no progress.
  std::ostringstream shown;
  EXPECT_EQ(saveShow(folder.path(), shown, log), 3);
  EXPECT_NE(shown.str().find("the file is empty"), std::string::npos) << shown.str();
  EXPECT_TRUE(fs::exists(folder / SaveStore::kDatabaseFile));
  // Still zero bytes: the listing did not initialise the file either.
  EXPECT_EQ(fs::file_size(folder / SaveStore::kDatabaseFile), 0u);
}

}  // namespace
}  // namespace kalkan
