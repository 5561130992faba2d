#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/Scenario.h"

using namespace kalkan;

// Every scenario file beside this test plays through with all its expectations met.
TEST(ScenarioFiles, EveryFilePasses) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(KALKAN_SOURCE_DIR) / "tests" / "scenarios";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::ostringstream out, err;
    SessionOptions o;
    EXPECT_EQ(runScenarioFile(entry.path(), o, out, err), 0) << entry.path() << "\n" << out.str() << err.str();
  }
  EXPECT_GT(files, 0);
}
