#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kalkan {

// The readers of outside input, each fed one input as a whole file. The fuzz targets call
// these, and so do the tests for every input kept in tests/fuzz/ (one folder per reader).
// None may crash, hang or leak, whatever the bytes.
void readSceneFileInput(const std::uint8_t* data, std::size_t size);
void readScenarioInput(const std::uint8_t* data, std::size_t size);
void readSaveDatabaseInput(const std::uint8_t* data, std::size_t size);
void readSaveKeyInput(const std::uint8_t* data, std::size_t size);

// By the folder names under tests/fuzz/ ("scene_file", "scenario", "save_db", "save_key").
using ReaderInput = void (*)(const std::uint8_t*, std::size_t);
ReaderInput readerNamed(std::string_view name);

}  // namespace kalkan
