#include <benchmark/benchmark.h>

#include <sstream>

#include "app/commands/Campaign.h"

using namespace kalkan;

// The whole campaign on an empty save kept in memory, as `kalkan campaign` plays it: the
// target is under 60 s on one core. The game seconds played are a counter.
static void BM_WholeCampaign(benchmark::State& state) {
  for (auto _ : state) {
    SessionOptions o;
    CampaignOptions c;
    c.to = static_cast<int>(state.range(0));
    std::ostringstream out, err;
    if (runCampaign(o, c, out, err) != 0) state.SkipWithError(("the campaign did not get through: " + err.str()).c_str());
    benchmark::DoNotOptimize(out.str());
  }
}
BENCHMARK(BM_WholeCampaign)->Arg(62)->Iterations(1)->Unit(benchmark::kSecond);
