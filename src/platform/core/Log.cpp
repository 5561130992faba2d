#include "platform/core/Log.h"

#include <cstdio>
#include <string>

namespace kalkan {

// Control characters (C0, DEL, and the C1 range U+0080 to U+009F, which terminals obey as
// well) and bytes that are not well-formed UTF-8 are written as \xNN; other text, Turkish and
// Arabic letters included, passes as it is.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
  };
  const auto at = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = at(i);
    if (c < 0x20 || c == 0x7f) {
      escape(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must fall in (no overlong
    // forms, no surrogates, nothing past U+10FFFF).
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    bool ok = n > 0 && at(i + 1) >= lo && at(i + 1) <= hi;
    for (std::size_t k = 2; ok && k < n; ++k) ok = at(i + k) >= 0x80 && at(i + k) <= 0xBF;
    if (!ok) {
      escape(c);
      ++i;
      continue;
    }
    if (c == 0xC2 && at(i + 1) <= 0x9F) {
      escape(c);
      escape(static_cast<unsigned char>(at(i + 1)));
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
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
