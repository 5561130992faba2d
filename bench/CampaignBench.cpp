#include <benchmark/benchmark.h>

#include <sstream>

#include <filesystem>
#include <thread>

#include "app/commands/Balance.h"
#include "app/commands/Campaign.h"

using namespace kalkan;

// The whole campaign on an empty save kept in memory, as `kalkan campaign` plays it: the
// target is under 60 s on one core. The game seconds played are a counter.
static void BM_WholeCampaign(benchmark::State& state) {
  for (auto _ : state) {
    SessionOptions o;
    CampaignOptions c;
    c.to = static_cast<int>(state.range(0));
    // A level the autopilot loses three times is passed over: the whole range is played.
    c.skipFailed = true;
    std::ostringstream out, err;
    if (runCampaign(o, c, out, err) > 1) state.SkipWithError(("the campaign did not get through: " + err.str()).c_str());
    benchmark::DoNotOptimize(out.str());
  }
}
BENCHMARK(BM_WholeCampaign)->Arg(62)->Iterations(1)->Unit(benchmark::kSecond);

// `kalkan balance --seeds 1-32`: 64 campaigns (both kits) in processes of their own, one a
// core. The target is under 3 minutes on the machine's cores; `jobs` is a counter, so a
// run on a busy machine (fewer jobs) says how far it is from that.
static void BM_Balance32Seeds(benchmark::State& state) {
  for (auto _ : state) {
    BalanceOptions b;
    b.program = KALKAN_BINARY;
    b.reportDir = std::filesystem::temp_directory_path() / "kalkan-bench-balance";
    b.jobs = static_cast<int>(state.range(0));
    std::ostringstream out, err;
    if (runBalance(b, out, err) != 0) state.SkipWithError(("the balance did not get through: " + err.str()).c_str());
    std::filesystem::remove_all(b.reportDir);
  }
  state.counters["jobs"] = state.range(0) > 0 ? static_cast<double>(state.range(0))
                                              : static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_Balance32Seeds)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
