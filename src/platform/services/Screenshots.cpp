/*
 * Takes capture requests by file name, keeps each with its time and outcome, and, when a folder is
 * set, puts a file there through the painter or as a placeholder image. The same name check guards
 * both the write and the lookup, so no path is built from a refused name. The lookup asks the disk
 * when there is a folder and otherwise searches the recorded requests.
 */
#include "platform/services/Screenshots.h"

#include <fstream>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/time/Clock.h"

namespace kalkan {

namespace {
// A valid 1x1 transparent PNG.
constexpr unsigned char kPlaceholderPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00, 0x00, 0xb5, 0x1c, 0x0c, 0x02, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00,
    0x02, 0x30, 0x81, 0xd0, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
}  // namespace

bool HeadlessScreenshots::isPlainFileName(std::string_view name) {
  // The search refuses ".." anywhere in the name, so "a..b.png" fails while "a.b.png" passes.
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  return true;
}

bool HeadlessScreenshots::taken(std::string_view fileName) const {
  if (!isPlainFileName(fileName)) return false;
  if (!folder_.empty()) {
    std::error_code ec;
    return std::filesystem::exists(folder_ / std::string(fileName), ec);
  }
  for (const auto& r : requests_)
    if (r.accepted && r.fileName == fileName) return true;
  return false;
}

bool HeadlessScreenshots::capture(std::string_view fileName, int sizeFactor) {
  bool ok = isPlainFileName(fileName);
  // Recorded before the refusal below, so a refused name stays in the list with accepted false.
  requests_.push_back({std::string(fileName), sizeFactor < 1 ? 1 : sizeFactor, clock_.realTime(), ok});
  if (!ok) {
    log_.warning("screenshot: refused file name \"" + std::string(fileName) + "\"");
    return false;
  }
  if (folder_.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const int factor = sizeFactor < 1 ? 1 : sizeFactor;
  if (painter_) {
    // The flag limits the warning to the first failed write; capture still returns true, because
    // its result tells only whether the name was accepted.
    if (!painter_(folder_ / std::string(fileName), factor) && !writeFailed_) {
      writeFailed_ = true;
      log_.warning("screenshot: cannot write into " + folder_.string());
    }
    return true;
  }
  std::ofstream out(folder_ / std::string(fileName), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(kPlaceholderPng), sizeof kPlaceholderPng);
  if (!out && !writeFailed_) {
    writeFailed_ = true;
    log_.warning("screenshot: cannot write into " + folder_.string());
  }
  return true;
}

}  // namespace kalkan
