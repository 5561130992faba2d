#include "platform/core/Log.h"

#include <cstdio>
#include <string>

namespace kalkan {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Log::write(LogLevel level, std::string_view text) {
  if (level == LogLevel::Error) ++errors_;
  lines_.push_back({level, std::string(text)});
  if (echo_) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    const std::string shown = printable(text);
    std::fprintf(stderr, "%s%s\n", prefix, shown.c_str());
  }
  if (sink_) sink_(lines_.back());
}

bool Log::contains(std::string_view needle) const { return count(needle) > 0; }

std::size_t Log::count(std::string_view needle) const {
  std::size_t n = 0;
  for (const auto& l : lines_)
    if (l.text.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace kalkan
