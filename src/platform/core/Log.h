#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalkan {

enum class LogLevel { Info, Warning, Error };

// Names and texts from files, made safe to print to a terminal: control characters (C1 ones
// too) and bytes that are not UTF-8 become \xNN escapes, so a scene name cannot move the
// cursor or clear the screen.
std::string printable(std::string_view text);

// The engine's debug log. Lines go to stderr (unless quiet) and into an in-memory
// record that tests and scenarios read back.
class Log {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view needle) const;
  std::size_t count(std::string_view needle) const;
  std::size_t errorCount() const { return errors_; }
  void clear() { lines_.clear(); errors_ = 0; }

  void setEcho(bool echo) { echo_ = echo; }
  bool echo() const { return echo_; }
  // Extra observer of every line (the timeline printer uses it).
  void setSink(std::function<void(const Line&)> sink) { sink_ = std::move(sink); }

 private:
  std::vector<Line> lines_;
  std::size_t errors_ = 0;
  bool echo_ = true;
  std::function<void(const Line&)> sink_;
};

}  // namespace kalkan
