#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "support/KilledChild.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace kalkan {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxKeys = 22;

// Round r writes r to the keys 0..n-1 of all three kinds, with n changing from round to
// round, and records n; a complete save is recognisable by every one of them agreeing.
int keysInRound(int round) { return 5 + round % 17; }

[[noreturn]] void childSaveLoop(const fs::path& dir, int reportFd) {
  Log log;
  log.setEcho(false);
  auto store = SaveStore::openFolder(dir, log);
  for (std::int32_t round = 1; round < 1'000'000; ++round) {
    const int n = keysInRound(round);
    for (int i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      store->prefs().setInt("P" + k, round);
      store->prefs().setFloat("F" + k, static_cast<float>(round));
      store->protectedPrefs().setInt("C" + k, round);
    }
    store->prefs().setInt("Count", n);
    store->save();
    if (::write(reportFd, &round, sizeof round) != sizeof round) break;
  }
  ::_exit(0);
}

TEST(StoreCrash, KilledMidSaveLeavesOneCompleteSave) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(500, 30'000);
  int roundsSeen = 0;
  for (int attempt = 0; attempt < 30; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    test::TempFolder folder;
    // Most kills come once the child has saved at least once, so a loaded machine still
    // kills mid-save; every fifth may come before the first save.
    std::vector<std::int32_t> reports;
    ASSERT_NO_FATAL_FAILURE(test::runAndKill([&](int fd) { childSaveLoop(folder.path(), fd); }, attempt % 5 != 0,
                                             std::chrono::microseconds(delayUs(rng)), reports));
    const std::int32_t lastReported = reports.empty() ? 0 : reports.back();

    Log log;
    log.setEcho(false);
    auto store = SaveStore::openFolder(folder.path(), log);
    EXPECT_EQ(log.lines().size(), 0u) << log.lines()[0].text;
    ASSERT_TRUE(store->persistent());
    auto& prefs = store->prefs();
    if (!prefs.hasKey("Count")) {
      EXPECT_EQ(lastReported, 0) << "a reported save was lost";
      EXPECT_TRUE(store->entries().empty());
      continue;
    }
    const int round = prefs.getInt("P0");
    // The save in flight at the kill may or may not have landed; every reported one has.
    EXPECT_GE(round, lastReported);
    EXPECT_LE(round, lastReported + 1);
    const int n = prefs.getInt("Count");
    ASSERT_EQ(n, keysInRound(round));
    for (int i = 0; i < kMaxKeys; ++i) {
      const std::string k = std::to_string(i);
      if (i < n) {
        EXPECT_EQ(prefs.getInt("P" + k), round) << k;
        EXPECT_EQ(prefs.getFloat("F" + k), static_cast<float>(round)) << k;
        EXPECT_EQ(store->protectedPrefs().getInt("C" + k), round) << k;
      } else {
        EXPECT_LT(prefs.getInt("P" + k), round) << k;  // from an earlier save, or absent
        EXPECT_LT(store->protectedPrefs().getInt("C" + k), round) << k;
      }
    }
    roundsSeen += round;
  }
  RecordProperty("rounds_seen", roundsSeen);
  EXPECT_GT(roundsSeen, 0) << "the child never got a save in; the kills came too early";
}

// A first start killed while it makes the save never leaves a file that the next start
// takes for damage: the new database reaches its name whole or not at all.
TEST(StoreCrash, KilledWhileMakingTheSaveLeavesNothingDamaged) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 4'000);
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    test::TempFolder folder;
    std::vector<std::int32_t> reports;
    ASSERT_NO_FATAL_FAILURE(test::runAndKill(
        [&](int fd) {
          Log log;
          log.setEcho(false);
          auto store = SaveStore::openFolder(folder.path(), log);
          std::int32_t one = 1;
          if (::write(fd, &one, sizeof one) != sizeof one) ::_exit(1);
          for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        false, std::chrono::microseconds(delayUs(rng)), reports));
    Log log;
    log.setEcho(false);
    auto store = SaveStore::openFolder(folder.path(), log);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(log.lines().size(), 0u) << log.lines()[0].text;
  }
}

}  // namespace
}  // namespace kalkan
