/*
 * Exercises the save store from outside: plain and protected values go in through one store object
 * and are read back from it, from a reopened store, or from the committed state on disk. The
 * parameterised tests hold the folder and in-memory backends to one set of expectations, while the
 * on-disk tests use a temporary folder to check reopening, file modes, journal modes and log size.
 * Tests that reopen a folder destroy the old store first, because an open store holds the folder's
 * lock. The rest covers the masked integer's arithmetic, the choice of save folder from the
 * environment, and batches that delay a commit.
 */
#include <sys/stat.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/store/ProtectedInt.h"
#include "platform/store/SaveStore.h"
#include "TempFolder.h"

namespace kalkan {
namespace {

using test::TempFolder;

// Both backends must behave the same; the folder one is reopened where the test needs disk.
class StoreBackends : public ::testing::TestWithParam<bool> {
 protected:
  StoreBackends() { log.setEcho(false); }
  // On the folder backend each call opens the same folder again, so committed values come back;
  // the in-memory one starts empty. Tests keep the store in a local, so it is destroyed before the
  // fixture's folder and log.
  std::unique_ptr<SaveStore> open() {
    return GetParam() ? SaveStore::openFolder(folder.path(), log) : SaveStore::inMemory(log);
  }
  TempFolder folder;
  Log log;
};

INSTANTIATE_TEST_SUITE_P(Store, StoreBackends, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Folder" : "Memory"; });

TEST_P(StoreBackends, AbsentKeysReadAsDefaults) {
  auto store = open();
  EXPECT_EQ(store->prefs().getInt("Level2"), 0);
  EXPECT_EQ(store->prefs().getFloat("Volume"), 0.0f);
  EXPECT_FALSE(store->prefs().hasKey("CurrentHeal"));
  EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 0);
  EXPECT_FALSE(store->protectedPrefs().hasKey("CurrentMoney"));
  EXPECT_TRUE(store->entries().empty());
  // A missing key is an ordinary first-run state, so reading one must not leave a line in the log.
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_P(StoreBackends, WritesAreVisibleAtOnceWithoutSave) {
  auto store = open();
  store->prefs().setInt("Harvek", 1);
  store->prefs().setFloat("Volume", 0.25f);
  store->prefs().setInt("CurrentHeal", 0);
  store->protectedPrefs().setInt("CurrentArrow", 100);
  EXPECT_EQ(store->prefs().getInt("Harvek"), 1);
  EXPECT_EQ(store->prefs().getFloat("Volume"), 0.25f);
  // An existing 0 is present: only an absent key gets a first-run default.
  EXPECT_TRUE(store->prefs().hasKey("CurrentHeal"));
  EXPECT_EQ(store->protectedPrefs().getInt("CurrentArrow"), 100);
  EXPECT_TRUE(store->protectedPrefs().hasKey("CurrentArrow"));
  store->prefs().setInt("Harvek", 0);
  EXPECT_EQ(store->prefs().getInt("Harvek"), 0);
}

TEST_P(StoreBackends, ReadingTheOtherTypeGivesTheDefault) {
  auto store = open();
  store->prefs().setInt("QualityLevel", 3);
  store->prefs().setFloat("CameraSensitivity", 4.0f);
  // Nothing is converted between types: the int 3 reads as 0.0f, not 3.0f, yet hasKey still
  // reports the key because it looks at presence alone.
  EXPECT_EQ(store->prefs().getFloat("QualityLevel"), 0.0f);
  EXPECT_EQ(store->prefs().getInt("CameraSensitivity"), 0);
  EXPECT_TRUE(store->prefs().hasKey("QualityLevel"));
  // The last write decides the type.
  store->prefs().setFloat("QualityLevel", 1.5f);
  EXPECT_EQ(store->prefs().getInt("QualityLevel"), 0);
  EXPECT_EQ(store->prefs().getFloat("QualityLevel"), 1.5f);
}

TEST_P(StoreBackends, PlainAndProtectedKeysAreSeparate) {
  auto store = open();
  store->prefs().setInt("Gold", 5);
  EXPECT_FALSE(store->protectedPrefs().hasKey("Gold"));
  store->protectedPrefs().setInt("Gold", 7);
  EXPECT_EQ(store->prefs().getInt("Gold"), 5);
  EXPECT_EQ(store->protectedPrefs().getInt("Gold"), 7);
}

TEST_P(StoreBackends, EntriesAreSortedAndTyped) {
  auto store = open();
  store->prefs().setInt("Level2", 1);
  store->protectedPrefs().setInt("CurrentMoney", 20);
  store->prefs().setFloat("Volume", 0.25f);
  store->prefs().setInt("CurrentHeal", 1);
  const auto entries = store->entries();
  // Stops the test here on a wrong count, since the lines below index entries 0 to 3.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].key, "CurrentHeal");
  // The order is by key across both stores, not by store or time of writing: the protected
  // CurrentMoney, written second, lands between the plain CurrentHeal and Level2.
  EXPECT_EQ(entries[1].key, "CurrentMoney");
  EXPECT_EQ(entries[1].store, PrefStore::Protected);
  EXPECT_EQ(entries[1].intValue, 20);
  EXPECT_TRUE(entries[1].valid);
  EXPECT_EQ(entries[2].key, "Level2");
  EXPECT_EQ(entries[2].store, PrefStore::Plain);
  EXPECT_EQ(entries[3].key, "Volume");
  EXPECT_EQ(entries[3].type, PrefType::Float);
  EXPECT_EQ(entries[3].floatValue, 0.25f);
}

TEST_P(StoreBackends, ResetClearsBothStores) {
  auto store = open();
  store->prefs().setInt("Level2", 1);
  store->protectedPrefs().setInt("CurrentMoney", 20);
  // Committing first means the reset has rows on disk to clear in the folder case, not just values
  // in memory.
  ASSERT_TRUE(store->save());
  ASSERT_TRUE(store->reset());
  EXPECT_FALSE(store->prefs().hasKey("Level2"));
  EXPECT_FALSE(store->protectedPrefs().hasKey("CurrentMoney"));
  // This is the pointer's reset, which destroys the store and frees the folder for the next open;
  // the call through the arrow above is the store's own, which clears the values.
  store.reset();
  store = open();
  EXPECT_TRUE(store->entries().empty());
}

class StoreOnDisk : public ::testing::Test {
 protected:
  StoreOnDisk() { log.setEcho(false); }
  std::unique_ptr<SaveStore> open() { return SaveStore::openFolder(folder.path(), log); }
  TempFolder folder;
  Log log;
};

TEST_F(StoreOnDisk, ValuesSurviveReopenBitForBit) {
  // Both arrays need exactly six elements, because one index walks them together: i = 4 stores
  // INT_MIN under I4 and P4, and infinity under F4.
  const int ints[] = {0, 1, 2, -1, INT_MIN, INT_MAX};
  const float floats[] = {0.25f, 4.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  {
    // The inner scope destroys this store before the second open, so the values checked below come
    // from disk.
    auto store = open();
    for (int i = 0; i < 6; ++i) {
      store->prefs().setInt("I" + std::to_string(i), ints[i]);
      store->prefs().setFloat("F" + std::to_string(i), floats[i]);
      store->protectedPrefs().setInt("P" + std::to_string(i), ints[i]);
    }
    ASSERT_TRUE(store->save());
  }
  auto store = open();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Flags holding 2 or -1 are the game's business: the store hands back exactly what it got.
    EXPECT_EQ(store->prefs().getInt("I" + std::to_string(i)), ints[i]);
    EXPECT_EQ(store->protectedPrefs().getInt("P" + std::to_string(i)), ints[i]);
    // Comparing bits is stricter than ==, which would accept 0.0f for -0.0f and would reject a NaN
    // that came back intact.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->prefs().getFloat("F" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(floats[i]));
  }
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(StoreOnDisk, SavingEitherStoreFlushesBoth) {
  // Both rounds share one folder, so the second uses new values: 1 and 30 are already committed
  // when it writes 2 and 40, and finding the old ones would show that the save did nothing.
  for (bool viaProtected : {false, true}) {
    SCOPED_TRACE(viaProtected ? "protected save" : "plain save");
    auto game = open();
    game->prefs().setInt("Kilic6", viaProtected ? 2 : 1);
    game->protectedPrefs().setInt("CurrentMoney", viaProtected ? 40 : 30);
    // Reads the committed state past the open store. A key not yet on disk gives -1, which neither
    // round writes.
    auto committed = [&](const char* key) {
      std::string error;
      for (const auto& e : SaveStore::readCommitted(folder.path(), error))
        if (e.key == key) return e.intValue;
      return -1;
    };
    EXPECT_NE(committed("Kilic6"), viaProtected ? 2 : 1);  // only what reached disk
    if (viaProtected) game->protectedPrefs().save();
    else game->prefs().save();
    EXPECT_EQ(committed("Kilic6"), viaProtected ? 2 : 1);
    EXPECT_EQ(committed("CurrentMoney"), viaProtected ? 40 : 30);
  }
}

TEST_F(StoreOnDisk, DestroyingTheStoreSavesPendingWrites) {
  {
    // No save is called in this scope, so only the destructor can have put the values on disk.
    auto store = open();
    store->prefs().setInt("Velkor", 1);
    store->protectedPrefs().setInt("CurrentArrow", 50);
  }
  auto store = open();
  EXPECT_EQ(store->prefs().getInt("Velkor"), 1);
  EXPECT_EQ(store->protectedPrefs().getInt("CurrentArrow"), 50);
}

TEST_F(StoreOnDisk, SaveWritesOnlyWhatChangedSoOtherWritersAreKept) {
  auto game = open();
  game->prefs().setInt("Level2", 1);
  ASSERT_TRUE(game->save());
  // Another writer of the file (our own processes are kept out by the folder's lock)
  // changes a key the game holds and adds one. A save that wrote every key it holds
  // would put Level2 back to 1.
  ASSERT_EQ(test::sqliteCli(folder / SaveStore::kDatabaseFile,
                            "UPDATE plain SET value = 7 WHERE key = 'Level2'; INSERT INTO plain VALUES('Level3', 0, 1)"),
            0);
  game->prefs().setInt("Harvek", 1);
  ASSERT_TRUE(game->save());
  // Releases the folder so that the next open reads the rows from disk instead of this store's own
  // copies.
  game.reset();
  auto store = open();
  EXPECT_EQ(store->prefs().getInt("Level2"), 7);
  EXPECT_EQ(store->prefs().getInt("Level3"), 1);
  EXPECT_EQ(store->prefs().getInt("Harvek"), 1);
}

TEST_F(StoreOnDisk, KeyFileIsPrivateAndNeverLogged) {
  { auto store = open(); store->protectedPrefs().setInt("CurrentMoney", 1); }
  struct stat st {};
  ASSERT_EQ(::stat((folder / SaveStore::kKeyFile).c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries, leaving only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // A key left readable by others is closed up on the next open.
  ::chmod((folder / SaveStore::kKeyFile).c_str(), 0644);
  auto store = open();
  ASSERT_EQ(::stat((folder / SaveStore::kKeyFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Tightening the mode must keep the key's bytes: with a different key the stored value would no
  // longer check out.
  EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 1);
  const std::string key = test::readBytes(folder / SaveStore::kKeyFile);
  // The database carries MACs, not the key.
  EXPECT_EQ(test::readBytes(folder / SaveStore::kDatabaseFile).find(key), std::string::npos);
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(StoreOnDisk, SaveInAnyJournalModeOpensAndQuitLeavesTheDatabaseWhole) {
  // Earlier builds kept a rollback journal; a player's tool may have switched modes too.
  for (const char* mode : {"DELETE", "TRUNCATE", "WAL"}) {
    // The folder is carried from one mode to the next. Writing 9 at the start of each round keeps
    // the 10 left by the round before from passing as this round's value.
    SCOPED_TRACE(mode);
    { auto store = open(); store->protectedPrefs().setInt("CurrentMoney", 9); }
    ASSERT_EQ(test::sqliteCli(folder / SaveStore::kDatabaseFile, std::string("PRAGMA journal_mode=") + mode), 0);
    {
      auto store = open();
      ASSERT_TRUE(store->persistent());
      EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 9);
      store->protectedPrefs().setInt("CurrentMoney", 10);
    }
    // A normal quit copies the log back: the database file alone is the whole save.
    EXPECT_FALSE(std::filesystem::exists(folder / "progress.db-wal"));
    test::TempFolder copy;
    // Only the database and the key are copied. Reading 10 from the copy shows that the last write
    // needed no log file, and the key has to come along because protected values are checked
    // against it.
    std::filesystem::copy_file(folder / SaveStore::kDatabaseFile, copy / SaveStore::kDatabaseFile);
    std::filesystem::copy_file(folder / SaveStore::kKeyFile, copy / SaveStore::kKeyFile);
    auto store = SaveStore::openFolder(copy.path(), log);
    EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 10);
    EXPECT_EQ(log.lines().size(), 0u);
  }
}

TEST_F(StoreOnDisk, LogStaysWithinItsBoundOverManySaves) {
  auto store = open();
  for (int i = 0; i < 300; ++i) store->prefs().setInt("P" + std::to_string(i), i);
  for (int round = 0; round < 1500; ++round) {
    store->protectedPrefs().setInt("CurrentMoney", round);
    ASSERT_TRUE(store->save());
  }
  const auto wal = folder / "progress.db-wal";
  ASSERT_TRUE(std::filesystem::exists(wal));  // the game is still running
  // Each commit appends at least one page to the log. With 4096-byte pages, 1500 commits would
  // come to about 6.1 MB if the log were never reused, five times this bound.
  EXPECT_LT(std::filesystem::file_size(wal), 1'200'000u);
  store.reset();
  EXPECT_EQ(open()->protectedPrefs().getInt("CurrentMoney"), 1499);
}

TEST(ProtectedInt, HoldsItsValueMasked) {
  ProtectedInt gold = 120;
  EXPECT_EQ(gold.get(), 120);
  int plainSightings = 0;
  for (int v : {0, 1, 100, -5, INT_MAX}) {
    gold = v;
    EXPECT_EQ(gold.get(), v);
    // Counts the times the stored bits equal the value itself. An integer kept without a mask
    // would score 5 here.
    if (gold.maskedBits() == static_cast<std::uint32_t>(v)) ++plainSightings;
  }
  EXPECT_LE(plainSightings, 1);  // a zero mask is possible, but not every time
  ProtectedInt copy = gold;
  EXPECT_EQ(copy, gold);
  EXPECT_EQ(copy.get(), INT_MAX);
}

TEST(ProtectedInt, ArithmeticAndComparisons) {
  ProtectedInt arrows = 100;
  arrows -= 1;
  EXPECT_EQ(arrows, 99);
  arrows += 51;
  ++arrows;
  EXPECT_EQ(arrows.get(), 151);
  EXPECT_TRUE(arrows > 150);
  EXPECT_TRUE(arrows <= 151);
  EXPECT_TRUE(ProtectedInt(3) < ProtectedInt(4));
  // Wraps like a 32-bit counter instead of overflowing (UBSan would flag signed overflow).
  ProtectedInt top = INT_MAX;
  top += 1;
  EXPECT_EQ(top.get(), INT_MIN);
  top -= 1;
  EXPECT_EQ(top.get(), INT_MAX);
}

TEST(DefaultSaveDir, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/x", "/home/p", "/data/x/kalkan"},
      {"relative/path", "/home/p", "/home/p/.local/share/kalkan"},  // XDG allows absolute paths only
      {"", "/home/p", "/home/p/.local/share/kalkan"},
      {nullptr, "/home/q", "/home/q/.local/share/kalkan"},
  };
  // Copies the text into a string, since the pointer from getenv may not survive the setenv calls
  // below. An empty optional records that the variable was unset, which differs from set but
  // empty.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto oldXdg = saved("XDG_DATA_HOME");
  const auto oldHome = saved("HOME");
  for (const auto& c : cases) {
    if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", c.home, 1);
    // A failed expectation does not leave the function, so the caller's environment is still
    // restored after the loop for later tests in this process.
    EXPECT_EQ(defaultSaveDir(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  if (oldXdg) ::setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  if (oldHome) ::setenv("HOME", oldHome->c_str(), 1);
  else ::unsetenv("HOME");
}

// One player action's saves, from several callers, land as one commit when the outermost
// batch ends; before that nothing of them is on disk.
TEST(SaveBatch, SavesInsideWaitForTheOutermostBatch) {
  TempFolder folder;
  Log log;
  log.setEcho(false);
  auto store = SaveStore::openFolder(folder.path(), log);
  auto onDisk = [&](const char* key) {
    std::string error;
    int value = 0;
    for (const auto& e : SaveStore::readCommitted(folder.path(), error))
      if (e.key == key) value = e.intValue;
    // A failed read would also give 0, the same as a key not yet committed, so the error is
    // checked to keep the two apart.
    EXPECT_EQ(error, "");
    return value;
  };
  {
    SaveStore::Batch outer = store->batch();
    store->protectedPrefs().setInt("Gold", 10);
    store->protectedPrefs().save();
    {
      SaveStore::Batch inner = store->batch();
      store->prefs().setInt("Item", 1);
      store->prefs().save();
    }
    // The inner batch has ended by now, yet both saves are still held back: only the end of the
    // outer one commits.
    EXPECT_EQ(onDisk("Gold"), 0);
    EXPECT_EQ(onDisk("Item"), 0);
  }
  EXPECT_EQ(onDisk("Gold"), 10);
  EXPECT_EQ(onDisk("Item"), 1);
  // A batch in which nobody asked for a save writes nothing.
  {
    SaveStore::Batch quiet = store->batch();
    store->prefs().setInt("Item", 2);
  }
  // The new value 2 is still pending in the store, not lost: the explicit save below brings it to
  // disk.
  EXPECT_EQ(onDisk("Item"), 1);
  store->save();
  EXPECT_EQ(onDisk("Item"), 2);
}

}  // namespace
}  // namespace kalkan
