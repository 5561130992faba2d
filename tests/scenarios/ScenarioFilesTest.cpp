#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/scenario/Scenario.h"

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

// The README shows a scenario that is one of these files, word for word.
TEST(ScenarioFiles, TheReadmeExampleIsAFileHere) {
  namespace fs = std::filesystem;
  std::ifstream readme(fs::path(KALKAN_SOURCE_DIR) / "README.md");
  std::ifstream file(fs::path(KALKAN_SOURCE_DIR) / "tests" / "scenarios" / "readme_example.json");
  const std::string text{std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>()};
  const std::string example{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(example.empty());
  EXPECT_NE(text.find("```json\n" + example + "```"), std::string::npos);
}
