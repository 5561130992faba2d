#include "platform/core/Log.h"

#include <cstdio>

namespace kalkan {

void Log::write(LogLevel level, std::string_view text) {
  if (level == LogLevel::Error) ++errors_;
  lines_.push_back({level, std::string(text)});
  if (echo_) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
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
