#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/commands/FuzzEntries.h"

using namespace kalkan;

// Every input a fuzz target ever found crashing or hanging, fed again through the same reader
// entry point (tests/fuzz/<reader>/<input>). Reaching the end is the test; the sanitizer
// build catches what a plain build would not.
TEST(FuzzReplay, EveryKeptInputIsReadSafely) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(KALKAN_SOURCE_DIR) / "tests" / "fuzz";
  int inputs = 0;
  for (const char* reader : {"scene_file", "scenario", "save_db", "save_key"}) {
    const ReaderInput read = readerNamed(reader);
    ASSERT_NE(read, nullptr) << reader;
    if (!fs::is_directory(root / reader)) continue;
    for (const auto& e : fs::directory_iterator(root / reader)) {
      SCOPED_TRACE(e.path().string());
      std::ifstream in(e.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0);
}
