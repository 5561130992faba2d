/*
 * Checks how a store guards the save folder: who may own it, what a failed or abandoned save
 * leaves behind, and which files it refuses to use. Most tests close one store and open another on
 * the same folder, so what the second one reads is what really reached the disk. Destroying a
 * store also saves its pending values unless it was refused the folder, closed or abandoned first,
 * and the tests rely on that to set up their data.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace kalkan {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// One folder and one log per test. The log keeps its lines from store to store until a test clears
// it.
class StoreGuard : public ::testing::Test {
 protected:
  StoreGuard() { log.setEcho(false); }
  // With the default wait of 0 a folder in use is refused at once instead of waited for.
  std::unique_ptr<SaveStore> open(double wait = 0) { return SaveStore::openFolder(folder.path(), log, wait); }
  fs::path db() const { return folder / SaveStore::kDatabaseFile; }
  fs::path key() const { return folder / SaveStore::kKeyFile; }
  // Lists what begins with the prefix, in no fixed order and with sidecars included. One match for
  // a copy's prefix therefore means a single file.
  std::vector<fs::path> withPrefix(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder.path()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    return found;
  }
  TempFolder folder;
  Log log;
};

TEST_F(StoreGuard, OneStoreAtATimeOwnsTheFolderAndTheRefusedOneSaysWho) {
  auto game = open();
  ASSERT_TRUE(game->persistent());
  game->prefs().setInt("Level2", 1);
  auto tool = open();
  EXPECT_FALSE(tool->persistent());
  EXPECT_EQ(tool->trouble(), SaveStore::Trouble::Locked);
  // Both stores live in this process, so the holder is the test's own process id. The lock has to
  // keep out a second store even here.
  EXPECT_EQ(tool->lockHolder(), static_cast<long>(::getpid()));
  EXPECT_TRUE(log.contains("is in use by process " + std::to_string(::getpid())));
  // The refused store writes nothing, even when it is destroyed with pending values.
  tool->prefs().setInt("Level2", 5);
  // Destroyed while the owner still holds the folder; had it written its 5, the last check would
  // not find 1.
  tool.reset();
  ASSERT_TRUE(game->close());
  game.reset();
  auto after = open();
  EXPECT_TRUE(after->persistent());
  EXPECT_EQ(after->prefs().getInt("Level2"), 1);
}

TEST_F(StoreGuard, AWaitingStoreGetsTheFolderOnceItIsFree) {
  auto game = open();
  // Only this thread touches game until the join. The join comes before the checks, so no failing
  // check can leave the thread running.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    game.reset();
  });
  auto tool = open(/*wait=*/10);
  release.join();
  EXPECT_TRUE(tool->persistent());
  EXPECT_EQ(tool->trouble(), SaveStore::Trouble::None);
}

// No file may grow past the size of the save's log, as on a full disk: the next commit fails.
void breakWrites(const fs::path& db) {
  // A write past the limit raises SIGXFSZ, which by default ends the process; once ignored, the
  // write fails with an error that the store can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  // The log file must exist, so this runs while the store is open and has saved. The limit holds
  // for the whole process, not for this file alone.
  const auto size = static_cast<rlim_t>(fs::file_size(db.string() + "-wal"));
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is lowered, so mendWrites can raise it again up to the hard one.
  limit.rlim_cur = size;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}
void mendWrites(const fs::path&) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(StoreGuard, AFailedClosingSaveIsTheLastWordOnDisk) {
  {
    auto store = open();
    store->prefs().setInt("Level2", 1);
    ASSERT_TRUE(store->save());
    store->prefs().setInt("Level3", 1);
    breakWrites(db());
    EXPECT_FALSE(store->close());
    EXPECT_TRUE(log.contains("the progress since the last good save is not on disk"));
    // Writes work again before the store is destroyed. A retry in the destructor would therefore
    // succeed, and Level3 would show up below.
    mendWrites(db());
  }  // no retry at destruction
  auto store = open();
  EXPECT_EQ(store->prefs().getInt("Level2"), 1);
  EXPECT_FALSE(store->prefs().hasKey("Level3"));
}

TEST_F(StoreGuard, AbandonLeavesOnlyWhatWasCommitted) {
  auto store = open();
  store->prefs().setInt("Level2", 1);
  ASSERT_TRUE(store->save());
  store->prefs().setInt("Level3", 1);
  store->abandon();
  // Set after abandon, so neither this nor the pending Level3 may appear on disk; only Level2 was
  // saved before.
  store->prefs().setInt("Level4", 1);
  store.reset();
  std::string error;
  auto entries = SaveStore::readCommitted(folder.path(), error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "Level2");
}

TEST_F(StoreGuard, ValuesThatFailTheirCheckAreKeptAsideBeforeTheyAreWrittenOver) {
  {
    auto store = open();
    store->prefs().setInt("Level2", 1);
    store->protectedPrefs().setInt("CurrentMoney", 20);
    store->protectedPrefs().setInt("CurrentArrow", 100);
  }
  const std::string oldKey = test::readBytes(key());
  struct Case {
    const char* what;
    void (*lose)(const fs::path& key, const fs::path& spare);
  };
  const Case cases[] = {
      {"key missing", [](const fs::path& k, const fs::path&) { fs::remove(k); }},
      {"key replaced", [](const fs::path& k, const fs::path&) { test::writeBytes(k, std::string(32, 'x')); }},
      {"key a symbolic link to the right bytes",
       [](const fs::path& k, const fs::path& spare) {
         fs::remove(k);
         fs::create_symlink(spare, k);
       }},
  };
  const fs::path spare = folder / "spare.key";
  // Taken with the store closed, so the database file can be put back by itself for each case.
  const std::string original = test::readBytes(db());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the database, its sidecars and the copies kept by the previous case, which the count
    // further down would otherwise include.
    for (const auto& p : withPrefix("progress.")) fs::remove(p);
    test::writeBytes(db(), original);
    test::writeBytes(key(), oldKey);
    ::chmod(key().c_str(), 0600);
    // In the link case the link leads to these correct key bytes, so a value that still fails
    // shows that the link itself was refused.
    test::writeBytes(spare, oldKey);
    c.lose(key(), spare);
    log.clear();
    {
      auto store = open();
      EXPECT_FALSE(store->protectedPrefs().hasKey("CurrentMoney"));
      EXPECT_EQ(store->prefs().getInt("Level2"), 1);
      // Saving what does not touch them keeps nothing aside.
      store->prefs().setInt("Level3", 1);
      ASSERT_TRUE(store->save());
      EXPECT_TRUE(withPrefix("progress.db.unverified-").empty());
      // The game's first-run default for gold writes over the old value.
      store->protectedPrefs().setInt("CurrentMoney", 0);
      ASSERT_TRUE(store->save());
      // The same number as before, yet a real write, since the old value reads as absent. It must
      // not make a second copy.
      store->protectedPrefs().setInt("CurrentArrow", 100);
      ASSERT_TRUE(store->save());
    }
    const auto kept = withPrefix("progress.db.unverified-");
    ASSERT_EQ(kept.size(), 1u);  // one copy, before the first write over them
    EXPECT_EQ(log.count("kept the saved progress as it was in " + kept[0].string()), 1u);
    // Putting the copy back with the old key brings the gold back.
    fs::rename(kept[0], db());
    // Removed first so that the old bytes go into a new file, not through a link that might still
    // be there.
    fs::remove(key());
    test::writeBytes(key(), oldKey);
    log.clear();
    auto store = open();
    EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 20);
    EXPECT_EQ(store->protectedPrefs().getInt("CurrentArrow"), 100);
    EXPECT_EQ(log.errorCount(), 0u);
  }
}

TEST_F(StoreGuard, TheDatabaseIsNeverOpenedThroughASymbolicLink) {
  const fs::path elsewhere = folder / "elsewhere.db";
  {
    TempFolder other;
    Log quiet;
    quiet.setEcho(false);
    {
      // This store must be gone before the copy below, which takes only the main database file and
      // not its log.
      auto store = SaveStore::openFolder(other.path(), quiet);
      store->prefs().setInt("Level9", 1);
    }
    fs::copy_file(other / SaveStore::kDatabaseFile, elsewhere);
  }
  fs::create_symlink(elsewhere, db());
  // Level9 reading as absent shows the link was not followed for reading; comparing these bytes
  // later shows the same for writing.
  const std::string before = test::readBytes(elsewhere);
  {
    auto store = open();
    EXPECT_FALSE(store->prefs().hasKey("Level9"));
    store->prefs().setInt("Level2", 1);
  }
  EXPECT_EQ(test::readBytes(elsewhere), before);
  EXPECT_FALSE(fs::is_symlink(db()));
}

TEST_F(StoreGuard, AFailedIntegrityCheckIsReportedOnOneLine) {
  {
    auto store = open();
    for (int i = 0; i < 400; ++i) store->prefs().setInt("SomeRatherLongKeyNameToFillPages" + std::to_string(i), i);
  }
  // Damage a b-tree page past the header so the check, not the open, finds it.
  std::string bytes = test::readBytes(db());
  // Makes sure there is something beyond the first 12288 bytes, so the range damaged below lies
  // well inside the file.
  ASSERT_GT(bytes.size(), 4096u * 3);
  // Overwrites 56 bytes, offsets 8200 to 8255. With 4096-byte pages that is near the start of the
  // third page.
  for (std::size_t i = 4096 * 2 + 8; i < 4096 * 2 + 64; ++i) bytes[i] = '\x7f';
  test::writeBytes(db(), bytes);
  auto store = open();
  ASSERT_FALSE(log.lines().empty());
  // A check may report its findings over several lines; each log entry must still hold no line
  // break.
  for (const auto& l : log.lines()) EXPECT_EQ(l.text.find('\n'), std::string::npos) << l.text;
}

}  // namespace
}  // namespace kalkan
