/*
 * Times how long SaveStore takes to set and save preferences: the full key set in memory or on
 * disk, a single changed key, and that single key beside a raw write and flush. The cases that
 * reach the disk work in a temporary folder whose lifetime BenchFolder ties to the benchmark
 * function. The store is filled before a one-key case starts timing, so those saves run with the
 * full set present.
 */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace {

namespace fs = std::filesystem;

// The game's whole key set is 124 keys; two of them protected.
std::vector<std::string> keyNames() {
  std::vector<std::string> keys;
  for (int i = 0; i < 124; ++i) keys.push_back("Key" + std::to_string(i));
  return keys;
}

// Key0 and Key1 go to the protected preferences and the rest to the plain ones. Callers in a loop
// pass a new round each time, so every key's value differs from the one saved before.
void writeAllAndSave(kalkan::SaveStore& store, const std::vector<std::string>& keys, int round) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i < 2) store.protectedPrefs().setInt(keys[i], round);
    else store.prefs().setInt(keys[i], round);
  }
  store.save();
}

// A fresh folder for one benchmark, removed after it.
struct BenchFolder {
  // Stays empty when the folder could not be made; callers must check it before opening a store.
  std::string path;
  BenchFolder() {
    // mkdtemp overwrites the X's in this buffer with the name it chose, so the string must be
    // writable and is copied to path only on success.
    std::string pattern = (fs::temp_directory_path() / "kalkan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchFolder() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

void BM_SetAndSave124Keys(benchmark::State& state) {
  BenchFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string& pattern = folder.path;
  kalkan::Log log;
  log.setEcho(false);
  const auto keys = keyNames();
  {
    auto store = state.range(0) ? kalkan::SaveStore::openFolder(pattern, log) : kalkan::SaveStore::inMemory(log);
    int round = 0;
    for (auto _ : state) writeAllAndSave(*store, keys, ++round);
  }
}
BENCHMARK(BM_SetAndSave124Keys)->ArgName("disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One key changed and saved, as a purchase or a gold change does.
void BM_SaveOneChangedKey(benchmark::State& state) {
  BenchFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string& pattern = folder.path;
  kalkan::Log log;
  log.setEcho(false);
  {
    auto store = kalkan::SaveStore::openFolder(pattern, log);
    writeAllAndSave(*store, keyNames(), 1);
    int gold = 0;
    for (auto _ : state) {
      store->protectedPrefs().setInt("Key0", ++gold);
      store->save();
    }
  }
}
BENCHMARK(BM_SaveOneChangedKey)->Unit(benchmark::kMicrosecond);

// The cost of a save against the floor the disk sets: the same run alternates a bare write and
// flush of a small file in the save folder with a save of one changed key. Target: ratio < 2.
void BM_SaveAgainstBareFlush(benchmark::State& state) {
  // Declared before the store so that it is destroyed after it: the folder goes only once the
  // store opened in it is gone.
  BenchFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  kalkan::Log log;
  log.setEcho(false);
  auto store = kalkan::SaveStore::openFolder(folder.path, log);
  writeAllAndSave(*store, keyNames(), 1);
  const std::string bare = folder.path + "/bare.bin";
  const int fd = ::open(bare.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || !store->persistent()) {
    state.SkipWithError("cannot write in the save folder");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration bareTime{}, saveTime{};
  char block[512] = {};
  int gold = 0;
  bool ok = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    block[0] = static_cast<char>(++gold);
    // Rewriting the same 512 bytes at offset 0 keeps the file from growing, and fsync makes the
    // time include the flush. Failures gather in ok, which is checked after the loop.
    ok &= ::pwrite(fd, block, sizeof block, 0) == static_cast<ssize_t>(sizeof block);
    ok &= ::fsync(fd) == 0;
    const auto t1 = Clock::now();
    store->protectedPrefs().setInt("Key0", gold);
    ok &= store->save();
    const auto t2 = Clock::now();
    bareTime += t1 - t0;
    saveTime += t2 - t1;
  }
  ::close(fd);
  if (!ok) state.SkipWithError("a write or a save failed");
  // Averages over the iterations, since the benchmark's own time covers write and save together.
  // Totals of 100 ms and 150 ms over 1,000 passes give 100 and 150 us, a ratio of 1.5.
  const auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["bare_flush_us"] = us(bareTime);
  state.counters["save_us"] = us(saveTime);
  state.counters["ratio"] = us(saveTime) / us(bareTime);
}
BENCHMARK(BM_SaveAgainstBareFlush)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
