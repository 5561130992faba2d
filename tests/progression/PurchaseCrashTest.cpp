#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "progression/EnvanterSecim.h"
#include "progression/MoneyManager.h"
#include "progression/ProgressionWorld.h"
#include "support/KilledChild.h"

namespace kalkan {
namespace {

using test::OnDisk;
using test::ProgressionWorld;
using test::TempFolder;

constexpr int kStartGold = 1'000'000;

// Worth of the save: gold plus the price of everything owned. Every purchase moves gold
// into an item, and every refund below moves it back, so each complete save holds the
// start's worth; a save that has one half of a purchase does not.
int worth(OnDisk& disk) {
  int total = disk.prot("CurrentMoney");
  for (const auto& it : EnvanterSecim::items())
    if (it.ownedKey && it.price > 0 && disk.plain(it.ownedKey) == 1) total += it.price;
  return total;
}

// Buys every piece in turn through the shop, then hands all back for their price in one
// save, and again, reporting each purchase done.
[[noreturn]] void childShopLoop(const std::filesystem::path& dir, int reportFd) {
  ProgressionWorld w(dir);
  w.protectedPrefs().setInt("CurrentMoney", kStartGold);
  w.prefs().save();
  w.loadContentScene("Menu");
  auto* shop = w.comp<EnvanterSecim>("Canvas/Shop");
  const auto& items = EnvanterSecim::items();
  const TypeInfo& type = shop->typeInfo();
  // The select operations, in the order of the shop's items.
  const char* ops[] = {"Yay1Sec",    "Yay2Sec",    "Yay3Sec",    "Kilic1Sec",  "Kilic2Sec",  "Kilic3Sec",
                       "Kilic4Sec",  "Kilic5Sec",  "Kilic6Sec",  "Kilic7Sec",  "Kilic8Sec",  "Armor1Sec",
                       "Armor2Sec",  "Armor3Sec",  "Kalkan1Sec", "Kalkan2Sec", "Kalkan3Sec", "Kalkan4Sec",
                       "Kalkan5Sec", "Kalkan6Sec", "Kalkan7Sec", "BozkurtSec", "SifaSec",    "OkSec"};
  for (std::int32_t round = 1; round < 1'000'000; ++round) {
    for (const auto& it : items) {
      if (!it.ownedKey || it.price <= 0) continue;
      type.op(ops[it.item])->call(*shop, Arg{});
      type.op("SatınAl")->call(*shop, Arg{});
      if (::write(reportFd, &round, sizeof round) != sizeof round) ::_exit(0);
    }
    int refund = 0;
    for (const auto& it : items)
      if (it.ownedKey && it.price > 0 && w.prefs().getInt(it.ownedKey) == 1) {
        w.prefs().setInt(it.ownedKey, 0);
        refund += it.price;
      }
    shop->theMM->AddMoney(refund);  // one save for the refund and the keys
  }
  ::_exit(0);
}

TEST(PurchaseCrash, AKilledPurchaseLeavesTheOldGoldAndNoItemOrTheNewGoldAndTheItem) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(500, 40'000);
  int purchasesSeen = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    TempFolder folder;
    // Wait for the first purchase, so the kill lands among purchases on a loaded machine.
    std::vector<std::int32_t> reports;
    ASSERT_NO_FATAL_FAILURE(test::runAndKill([&](int fd) { childShopLoop(folder.path(), fd); }, true,
                                             std::chrono::microseconds(delayUs(rng)), reports));
    const int reported = static_cast<int>(reports.size());

    OnDisk disk(folder.path());
    EXPECT_EQ(worth(disk), kStartGold) << "gold " << disk.prot("CurrentMoney");
    purchasesSeen += reported;
  }
  RecordProperty("purchases_seen", purchasesSeen);
  EXPECT_GT(purchasesSeen, 0);
}

}  // namespace
}  // namespace kalkan
