/*
 * Damages a saved store on purpose and checks what the next open does with it. A test writes
 * progress, closes the store, changes its files through raw bytes or the sqlite command line, then
 * opens it again and looks at the values, the log and the files left in the folder. A protected
 * value that fails its check reads as absent while the rest of the save stays usable; an
 * unreadable file is moved aside under a new name and replaced. Stores are closed by scope, so the
 * braces and their order matter.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace kalkan {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Finds the files moved aside for one original, sorted by path. A database's sidecars are skipped,
// so "progress.db.damaged-X" with its "-wal" and "-shm" counts as one copy.
std::vector<fs::path> damagedCopies(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    const bool sidecar = name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm");
    if (name.rfind(prefix + ".damaged-", 0) == 0 && !sidecar) found.push_back(e.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Holds one folder and one log for a test. The log is shared by the stores a test opens and keeps
// its lines between them, so a test that counts lines clears it first or allows for the earlier
// ones.
class StoreDamage : public ::testing::Test {
 public:  // the damage table's lambdas reach in through a StoreDamage&
  StoreDamage() { log.setEcho(false); }
  std::unique_ptr<SaveStore> open() { return SaveStore::openFolder(dir, log); }
  fs::path db() const { return dir / SaveStore::kDatabaseFile; }
  // Saves a known state into the current dir; the store closes on return, so the caller may then
  // touch the files. extraKeys adds long keys to make the file larger. A failed ASSERT here leaves
  // only this helper, not the test that called it.
  void writeProgress(int extraKeys = 0) {
    auto store = open();
    store->prefs().setInt("Level2", 1);
    store->protectedPrefs().setInt("CurrentMoney", 20);
    store->protectedPrefs().setInt("CurrentArrow", 100);
    for (int i = 0; i < extraKeys; ++i)
      store->prefs().setInt("SomeRatherLongKeyNameToFillPages" + std::to_string(i), i);
    ASSERT_TRUE(store->save());
  }
  TempFolder folder;
  // Kept apart from folder so a test can point open() and db() at another folder. It is
  // initialised from folder and must be declared after it.
  fs::path dir = folder.path();
  Log log;
};

TEST_F(StoreDamage, EditedProtectedValueReadsAbsentAndIsReportedOnce) {
  struct Case {
    const char* what;
    const char* sql;
  };
  // The copied pair was valid for CurrentArrow, so it fails only if the check also covers the
  // key's name. The shortened MAC shows that a matching beginning is not enough.
  const Case cases[] = {
      {"value changed", "UPDATE protected SET value = 99999 WHERE key = 'CurrentMoney'"},
      {"value and MAC copied from another key",
       "UPDATE protected SET (value, mac) = (SELECT value, mac FROM protected WHERE key = 'CurrentArrow') "
       "WHERE key = 'CurrentMoney'"},
      {"MAC cut short", "UPDATE protected SET mac = substr(mac, 1, 16) WHERE key = 'CurrentMoney'"},
      {"row forged", "DELETE FROM protected WHERE key = 'CurrentMoney'; "
                     "INSERT INTO protected VALUES('CurrentMoney', 5000, randomblob(32))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    // Writes 20 and 100 again, so what the previous case left, CurrentMoney at 7, does not carry
    // over.
    writeProgress();
    ASSERT_EQ(test::sqliteCli(db(), c.sql), 0);
    {
      auto store = open();
      EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 0);
      EXPECT_FALSE(store->protectedPrefs().hasKey("CurrentMoney"));
      EXPECT_EQ(store->protectedPrefs().getInt("CurrentArrow"), 100);
      EXPECT_EQ(store->prefs().getInt("Level2"), 1);
      // Counted after two reads of the bad value, getInt and hasKey, which together must log one
      // warning.
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
      EXPECT_NE(log.lines()[0].text.find("CurrentMoney"), std::string::npos);
      const auto entries = store->entries();
      auto money = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.key == "CurrentMoney"; });
      ASSERT_NE(money, entries.end());
      // entries() still lists the row, marked invalid and with value 0, although hasKey calls it
      // absent.
      EXPECT_FALSE(money->valid);
      EXPECT_EQ(money->intValue, 0);
      // The game writing the key again makes it good.
      store->protectedPrefs().setInt("CurrentMoney", 7);
    }
    log.clear();
    auto store = open();
    EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 7);
    EXPECT_EQ(log.lines().size(), 0u);
  }
}

TEST_F(StoreDamage, MissingKeyFileFailsEveryProtectedValueOnce) {
  writeProgress();
  fs::remove(dir / SaveStore::kKeyFile);
  // Opening without a key file makes a new one, so no stored MAC matches any more. Plain values do
  // not depend on the key and still read.
  auto store = open();
  EXPECT_FALSE(store->protectedPrefs().hasKey("CurrentMoney"));
  EXPECT_FALSE(store->protectedPrefs().hasKey("CurrentArrow"));
  EXPECT_EQ(store->prefs().getInt("Level2"), 1);
  EXPECT_EQ(log.count("'CurrentMoney'"), 1u);
  EXPECT_EQ(log.count("'CurrentArrow'"), 1u);
  EXPECT_TRUE(log.contains("key"));
  EXPECT_TRUE(fs::exists(dir / SaveStore::kKeyFile));
  EXPECT_TRUE(store->persistent());
}

TEST_F(StoreDamage, ShortKeyFileIsMovedAsideAndReplaced) {
  writeProgress();
  test::writeBytes(dir / SaveStore::kKeyFile, "short");
  auto store = open();
  const auto moved = damagedCopies(dir, SaveStore::kKeyFile);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(test::readBytes(moved[0]), "short");
  // A key is 32 bytes long, so the 5 bytes of "short" cannot be one. The replacement is a
  // different key, which is why the old protected values read as absent.
  EXPECT_EQ(fs::file_size(dir / SaveStore::kKeyFile), 32u);
  EXPECT_FALSE(store->protectedPrefs().hasKey("CurrentMoney"));
  EXPECT_EQ(log.count("'CurrentMoney'"), 1u);
  EXPECT_EQ(log.count("moved it to"), 1u);
}

TEST_F(StoreDamage, UnreadableDatabaseIsMovedAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* what;
    std::function<void(StoreDamage&)> damage;
  };
  const Case cases[] = {
      {"random bytes",
       [](StoreDamage& t) {
         // The fixed seed gives the same junk in each run.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& b : bytes) b = static_cast<char>(rng());
         test::writeBytes(t.db(), bytes);
       }},
      {"truncated",
       [](StoreDamage& t) {
         t.writeProgress(300);
         const std::string whole = test::readBytes(t.db());
         ASSERT_GT(whole.size(), 8192u);
         // Half the file plus 100 bytes: 12288 bytes would be cut to 6244. The size check above
         // keeps the 100-byte SQLite header whole, so the damage lies after it.
         test::writeBytes(t.db(), whole.substr(0, whole.size() / 2 + 100));
       }},
      {"cut inside the header",
       [](StoreDamage& t) {
         t.writeProgress();
         // 60 bytes end inside SQLite's 100-byte header.
         test::writeBytes(t.db(), test::readBytes(t.db()).substr(0, 60));
       }},
      {"another program's database",
       [](StoreDamage& t) { ASSERT_EQ(test::sqliteCli(t.db(), "CREATE TABLE notes(x); INSERT INTO notes VALUES(1)"), 0); }},
      {"our tables changed",
       [](StoreDamage& t) {
         // Still a sound SQLite database, but with one column more than the store's own layout,
         // and that is enough to have it set aside.
         t.writeProgress();
         ASSERT_EQ(test::sqliteCli(t.db(), "ALTER TABLE plain ADD COLUMN extra TEXT"), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder fresh;
    // From here db() and open() work in this case's folder, which is deleted when the iteration
    // ends.
    dir = fresh.path();
    c.damage(*this);
    log.clear();
    // Read before the store opens, because opening moves the file away.
    const std::string original = test::readBytes(db());
    {
      auto store = open();
      ASSERT_TRUE(store->persistent());
      EXPECT_TRUE(store->entries().empty());
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
      EXPECT_NE(log.lines()[0].text.find("moved it to"), std::string::npos);
      const auto moved = damagedCopies(dir, SaveStore::kDatabaseFile);
      ASSERT_EQ(moved.size(), 1u);
      EXPECT_EQ(test::readBytes(moved[0]), original);  // the player's bytes are kept
      EXPECT_NE(log.lines()[0].text.find(moved[0].string()), std::string::npos);
      store->prefs().setInt("Level2", 1);
      store->protectedPrefs().setInt("CurrentMoney", 3);
    }
    log.clear();
    auto store = open();
    EXPECT_EQ(store->prefs().getInt("Level2"), 1);
    EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 3);
    EXPECT_EQ(log.lines().size(), 0u);
  }
}

TEST_F(StoreDamage, DamagedDatabaseTakesItsLogAndSharedMemoryAlong) {
  test::writeBytes(db(), "junk that is not a database");
  // SQLite finds these two by the database's name. Left behind, they would lie beside the new
  // database as if they were its own.
  test::writeBytes(dir / "progress.db-wal", "the log that belonged to it");
  test::writeBytes(dir / "progress.db-shm", "its shared memory");
  {
    auto store = open();
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->entries().empty());
    const auto moved = damagedCopies(dir, SaveStore::kDatabaseFile);
    ASSERT_EQ(moved.size(), 1u);  // its two sidecars went along under the same name
    const std::string base = moved[0].string();
    EXPECT_EQ(test::readBytes(base), "junk that is not a database");
    EXPECT_EQ(test::readBytes(base + "-wal"), "the log that belonged to it");
    EXPECT_EQ(test::readBytes(base + "-shm"), "its shared memory");
    ASSERT_EQ(log.errorCount(), 1u);
    EXPECT_TRUE(log.contains(base));
    store->prefs().setInt("Level2", 1);
  }
  auto store = open();
  EXPECT_EQ(store->prefs().getInt("Level2"), 1);
  // The log was not cleared, so the 1 is still the error from the first open and the second open
  // added none.
  EXPECT_EQ(log.errorCount(), 1u);
}

TEST_F(StoreDamage, RepeatedDamageNeverOverwritesAnEarlierCopy) {
  for (const char* junk : {"first junk that is not a database", "second junk, also not a database"}) {
    test::writeBytes(db(), junk);
    auto store = open();
  }
  const auto moved = damagedCopies(dir, SaveStore::kDatabaseFile);
  ASSERT_EQ(moved.size(), 2u);
  // The order of the copies' names need not be the order of the damage, so the contents are sorted
  // before they are compared.
  std::vector<std::string> contents{test::readBytes(moved[0]), test::readBytes(moved[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], "first junk that is not a database");
  EXPECT_EQ(contents[1], "second junk, also not a database");
}

TEST_F(StoreDamage, UnusableFolderFallsBackToMemory) {
  const fs::path notAFolder = folder / "file";
  test::writeBytes(notAFolder, "x");
  auto store = SaveStore::openFolder(notAFolder, log);
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(log.errorCount(), 1u);
  store->prefs().setInt("Level2", 1);
  EXPECT_EQ(store->prefs().getInt("Level2"), 1);
  // save() reports success in memory as well; only persistent() tells whether anything reaches the
  // disk.
  EXPECT_TRUE(store->save());
  EXPECT_EQ(test::readBytes(notAFolder), "x");
}

}  // namespace
}  // namespace kalkan
