// Replaying a recording of ten minutes of window play (tests/recordings/window_10min.json):
// the whole run, from the scenario file to its last expectation. The target is under a
// second per replay for a file under 100 KB; a replay that fails an expectation or a
// fingerprint stops the benchmark, so a faster run that does less cannot pass.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/scenario/Scenario.h"

namespace {

using namespace kalkan;

void BM_ReplayTenMinutesOfWindowPlay(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::path(KALKAN_SOURCE_DIR) / "tests" / "recordings" / "window_10min.json";
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  if (ec) {
    state.SkipWithError("no recording at tests/recordings/window_10min.json");
    return;
  }
  for (auto _ : state) {
    std::ostringstream out, err;
    SessionOptions o;
    o.quiet = true;
    if (runScenarioFile(file, o, out, err) != 0) {
      state.SkipWithError(("the replay failed: " + out.str() + err.str()).c_str());
      return;
    }
  }
  state.counters["file_kB"] = static_cast<double>(bytes) / 1000.0;
  if (bytes >= 100000) state.SkipWithError("the recording is 100 KB or more");
}
BENCHMARK(BM_ReplayTenMinutesOfWindowPlay)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
