#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/SlabPool.h"

namespace kalkan {
namespace {

// Blocks handed out at once never overlap, are line-aligned, keep what was written in
// them while others come and go, and all come back; several slabs' worth, given back in a
// shuffled order, on four threads sharing the pool.
TEST(SlabPool, BlocksNeverOverlapAndAllComeBackAcrossThreads) {
  SlabPool pool(200);
  ASSERT_EQ(pool.blockSize(), 256u);
  auto churn = [&pool](unsigned seed, bool* ok) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t*> held;
    for (int round = 0; round < 4000; ++round) {
      if (held.empty() || rng() % 3) {
        auto* b = static_cast<std::uint8_t*>(pool.take());
        if (reinterpret_cast<std::uintptr_t>(b) % 64) *ok = false;
        std::memset(b, static_cast<int>(seed), pool.blockSize());
        held.push_back(b);
      } else {
        std::swap(held[rng() % held.size()], held.back());
        pool.give(held.back());
        held.pop_back();
      }
    }
    for (auto* b : held)
      if (std::count(b, b + pool.blockSize(), static_cast<std::uint8_t>(seed)) != static_cast<long>(pool.blockSize()))
        *ok = false;
    std::shuffle(held.begin(), held.end(), rng);
    for (auto* b : held) pool.give(b);
  };
  bool ok[4] = {true, true, true, true};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(churn, t + 1, &ok[t]);
  for (auto& t : threads) t.join();
  for (bool o : ok) EXPECT_TRUE(o);
  EXPECT_EQ(pool.live(), 0u);

  // Emptied slabs went back or wait as the spare; the pool serves again from the start.
  std::vector<void*> again;
  for (int i = 0; i < 1000; ++i) again.push_back(pool.take());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
  for (void* b : again) pool.give(b);
  EXPECT_EQ(pool.live(), 0u);
}

// Sized blocks: each size from its own pool up to 1 KB, the heap beyond; a block too big
// for a slab is refused rather than overrun.
TEST(SlabPool, SizedBlocksFitWhatWasAsked) {
  for (std::size_t size : {1u, 16u, 17u, 48u, 49u, 63u, 64u, 65u, 1000u, 1024u, 1025u, 5000u}) {
    auto* b = static_cast<char*>(takeSized(size));
    std::memset(b, 7, size);
    giveSized(b, size);
  }
  SlabPool huge(100 * 1024);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_THROW(huge.take(), std::bad_alloc);
#endif
}

}  // namespace
}  // namespace kalkan
