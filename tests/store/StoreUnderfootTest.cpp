#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "support/KilledChild.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace kalkan {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Every file of a folder with its bytes and inode: what "nothing changed" is checked against.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " ";
    if (fs::is_symlink(e.symlink_status())) what += "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) what += test::readBytes(e.path());
    out[e.path().filename().string()] = what;
  }
  return out;
}

class StoreUnderfoot : public ::testing::Test {
 protected:
  StoreUnderfoot() { log.setEcho(false); }
  fs::path dir() const { return holder.path() / "save"; }
  std::unique_ptr<SaveStore> open(double wait = 0) { return SaveStore::openFolder(dir(), log, wait); }
  TempFolder holder;
  Log log;
};

// Files changed under a running game: the next save and the close fail, say which file
// changed, and nothing is written into what took its place.
TEST_F(StoreUnderfoot, AFileRemovedOrReplacedUnderTheGameStopsEveryWriteAndSaysWhich) {
  struct Case {
    const char* what;
    const char* named;  // how the log names the file
    std::function<void(const fs::path& dir)> change;
  };
  const Case cases[] = {
      {"folder removed", "The save folder", [](const fs::path& d) { fs::remove_all(d); }},
      {"folder replaced by an empty one", "The save folder",
       [](const fs::path& d) {
         fs::remove_all(d);
         fs::create_directory(d);
       }},
      {"folder renamed away and another put in its place", "The save folder",
       [](const fs::path& d) {
         fs::rename(d, d.string() + ".old");
         fs::create_directory(d);
       }},
      {"key removed", "The save key", [](const fs::path& d) { fs::remove(d / SaveStore::kKeyFile); }},
      {"key replaced", "The save key",
       [](const fs::path& d) {
         test::writeBytes(d / "other.key", std::string(32, 'k'));
         fs::rename(d / "other.key", d / SaveStore::kKeyFile);
       }},
      {"database removed", "The saved progress", [](const fs::path& d) { fs::remove(d / SaveStore::kDatabaseFile); }},
      {"database renamed over", "The saved progress",
       [](const fs::path& d) {
         fs::copy_file(d / SaveStore::kDatabaseFile, d / "copy.db");
         fs::rename(d / "copy.db", d / SaveStore::kDatabaseFile);
       }},
  };
  for (const auto& c : cases) {
    for (bool pending : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (pending ? ", with values pending" : ", with nothing pending"));
      fs::remove_all(dir());
      fs::remove_all(dir().string() + ".old");
      log.clear();
      auto store = open();
      ASSERT_TRUE(store->persistent());
      store->prefs().setInt("Level2", 1);
      store->protectedPrefs().setInt("CurrentMoney", 20);
      ASSERT_TRUE(store->save());
      c.change(dir());
      const auto replacement = fs::exists(dir()) ? snapshot(dir()) : std::map<std::string, std::string>{};
      if (pending) {
        store->prefs().setInt("Level3", 1);
        store->protectedPrefs().setInt("CurrentMoney", 25);
        EXPECT_FALSE(store->save());
        EXPECT_FALSE(store->saveProblem().empty());
      }
      EXPECT_FALSE(store->close()) << "reported as saved";
      EXPECT_TRUE(store->filesChanged());
      EXPECT_EQ(log.count(std::string(c.named)), 1u) << (log.lines().empty() ? "" : log.lines()[0].text);
      EXPECT_TRUE(log.contains("was removed or replaced while the game ran"));
      EXPECT_TRUE(log.contains("the progress since the last good save is not on disk"));
      store.reset();
      // Nothing was made, moved or written where the old files stood.
      if (!replacement.empty() || fs::exists(dir())) EXPECT_EQ(snapshot(dir()), replacement);
      else EXPECT_FALSE(fs::exists(dir()));
    }
  }
}

TEST_F(StoreUnderfoot, UntouchedFilesKeepSavingAndReportNothing) {
  auto store = open();
  for (int i = 0; i < 5; ++i) {
    store->prefs().setInt("Level2", i);
    ASSERT_TRUE(store->save());
  }
  // A lock note deleted, and other files coming and going, are none of the save's business.
  fs::remove(dir() / SaveStore::kLockFile);
  test::writeBytes(dir() / "unrelated.txt", "x");
  store->prefs().setInt("Level3", 1);
  EXPECT_TRUE(store->save());
  EXPECT_TRUE(store->close());
  EXPECT_EQ(log.errorCount(), 0u);
}

// One process adds to the gold with a save each time; the lock note is deleted while it
// runs; a second process must still be refused, so the first one's additions all count.
TEST_F(StoreUnderfoot, DeletingTheLockNoteDoesNotLetASecondProcessIn) {
  constexpr int kAdditions = 2000;
  auto addGold = [this](int reportFd, double wait) -> int {
    Log quiet;
    quiet.setEcho(false);
    auto store = SaveStore::openFolder(dir(), quiet, wait);
    if (store->trouble() == SaveStore::Trouble::Locked) return 3;
    if (!store->persistent()) return 4;
    for (std::int32_t i = 1; i <= kAdditions; ++i) {
      store->protectedPrefs().setInt("CurrentMoney", store->protectedPrefs().getInt("CurrentMoney") + 1);
      if (!store->save()) return 5;
      if (reportFd >= 0 && i == 10 && ::write(reportFd, &i, sizeof i) != sizeof i) return 6;
    }
    return store->close() ? 0 : 7;
  };
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::close(ready[0]);
    ::_exit(addGold(ready[1], 0));
  }
  ::close(ready[1]);
  std::int32_t got = 0;
  ASSERT_EQ(::read(ready[0], &got, sizeof got), static_cast<ssize_t>(sizeof got));
  ::close(ready[0]);
  ASSERT_TRUE(fs::remove(dir() / SaveStore::kLockFile));
  const pid_t second = ::fork();
  ASSERT_GE(second, 0);
  if (second == 0) ::_exit(addGold(-1, 0));
  int firstStatus = 0, secondStatus = 0;
  ASSERT_EQ(::waitpid(second, &secondStatus, 0), second);
  ASSERT_EQ(::waitpid(first, &firstStatus, 0), first);
  ASSERT_TRUE(WIFEXITED(secondStatus));
  EXPECT_EQ(WEXITSTATUS(secondStatus), 3) << "the second process was let in";
  ASSERT_TRUE(WIFEXITED(firstStatus));
  EXPECT_EQ(WEXITSTATUS(firstStatus), 0);
  // Once the first is done the folder is free again.
  auto store = open();
  EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), kAdditions);
}

// Reading never touches the folder: not with a symbolic link as the key, not with a killed
// game's log beside the database.
TEST_F(StoreUnderfoot, ReadingLeavesTheFolderAsItWas) {
  {
    auto store = open();
    store->prefs().setInt("Level2", 1);
    store->protectedPrefs().setInt("CurrentMoney", 20);
  }
  // A game killed after a save: the save is in the log only.
  std::vector<std::int32_t> reports;
  test::runAndKill(
      [this](int fd) {
        Log quiet;
        quiet.setEcho(false);
        auto store = SaveStore::openFolder(dir(), quiet);
        store->prefs().setInt("Level3", 1);
        store->save();
        std::int32_t one = 1;
        if (::write(fd, &one, sizeof one) != sizeof one) ::_exit(1);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      },
      true, std::chrono::microseconds(0), reports);
  ASSERT_TRUE(fs::exists(dir() / "progress.db-wal"));
  {
    const auto before = snapshot(dir());
    const auto read = SaveStore::readFolder(dir());
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.lock, "under a shared lock on the folder");
    std::map<std::string, int> values;
    for (const auto& e : read.entries) values[e.key] = e.valid ? e.intValue : -1;
    EXPECT_EQ(values, (std::map<std::string, int>{{"CurrentMoney", 20}, {"Level2", 1}, {"Level3", 1}}));
    EXPECT_EQ(snapshot(dir()), before);
  }
  // The key a symbolic link to the right bytes: never followed, never moved, never replaced.
  test::writeBytes(holder / "elsewhere.key", test::readBytes(dir() / SaveStore::kKeyFile));
  fs::remove(dir() / SaveStore::kKeyFile);
  fs::create_symlink(holder / "elsewhere.key", dir() / SaveStore::kKeyFile);
  const auto before = snapshot(dir());
  const auto read = SaveStore::readFolder(dir());
  EXPECT_EQ(read.error, "");
  for (const auto& e : read.entries)
    if (e.key == "CurrentMoney") {
      EXPECT_FALSE(e.valid);
    }
  ASSERT_EQ(read.notes.size(), 1u);
  EXPECT_NE(read.notes[0].find("is a symbolic link, which is never followed"), std::string::npos) << read.notes[0];
  EXPECT_EQ(snapshot(dir()), before);
  // The same for the readers the scenarios use.
  std::string error;
  EXPECT_EQ(SaveStore::readCommitted(dir(), error).size(), 3u);
  EXPECT_EQ(snapshot(dir()), before);
}

TEST_F(StoreUnderfoot, AReaderWaitsForTheOwnerAndSaysWhoHoldsIt) {
  auto game = open();
  game->prefs().setInt("Level2", 1);
  ASSERT_TRUE(game->save());
  auto refused = SaveStore::readFolder(dir());
  EXPECT_TRUE(refused.held);
  EXPECT_EQ(refused.holder, static_cast<long>(::getpid()));
  EXPECT_TRUE(refused.entries.empty());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    game.reset();
  });
  auto waited = SaveStore::readFolder(dir(), 10);
  release.join();
  EXPECT_FALSE(waited.held);
  ASSERT_EQ(waited.entries.size(), 1u);
  // Two readers at once are fine; an owner is refused while they read.
  EXPECT_EQ(SaveStore::readFolder(dir()).entries.size(), 1u);
}

}  // namespace
}  // namespace kalkan
