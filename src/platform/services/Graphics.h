#pragma once
#include <array>
#include <string_view>

namespace kalkan {

// The engine's graphics settings: six quality levels (0 to 5) and the fixed-DPI
// resolution factor that scales the render resolution (a smaller factor renders fewer
// pixels). Headless runs render nothing; the values are kept for whoever draws and for
// tests to read.
class Graphics {
 public:
  static constexpr int kLevels = 6;
  static constexpr int kDefaultLevel = 2;
  static constexpr std::array<std::string_view, kLevels> kLevelNames = {"Very Low", "Low",       "Medium",
                                                                        "High",     "Very High", "Ultra"};

  int qualityLevel() const { return level_; }
  // Levels outside 0 to 5 are kept within the range.
  void setQualityLevel(int level) { level_ = level < 0 ? 0 : level >= kLevels ? kLevels - 1 : level; }
  float fixedDpiFactor() const { return dpiFactor_; }
  // Non-finite or non-positive factors are refused.
  void setFixedDpiFactor(float f) {
    if (f > 0.0f && f <= 1e6f) dpiFactor_ = f;
  }

 private:
  int level_ = kDefaultLevel;
  float dpiFactor_ = 1.0f;
};

}  // namespace kalkan
