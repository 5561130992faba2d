#include <benchmark/benchmark.h>
#include <stdlib.h>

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

void writeAllAndSave(kalkan::SaveStore& store, const std::vector<std::string>& keys, int round) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i < 2) store.protectedPrefs().setInt(keys[i], round);
    else store.prefs().setInt(keys[i], round);
  }
  store.save();
}

// A fresh folder for one benchmark, removed after it.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "kalkan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchFolder() {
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

}  // namespace
