/*
 * Parses level names strictly and writes selection groups; the saved-key queries pass straight
 * through to the declared keys.
 */
#include "flow/Progress.h"

#include <charconv>

namespace kalkan {

int levelNumber(std::string_view name) {
  constexpr std::string_view prefix = kLevelKeys.stem;
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = name.substr(prefix.size());
  // Signs and leading zeros fail here, and four digits cannot overflow an int: "Level12" gives 12,
  // "Level07" gives 0.
  if (digits.size() > 4 || digits[0] < '1' || digits[0] > '9') return 0;
  int n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Stopping early means trailing characters, as in "Level1b".
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
  return n;
}

std::optional<SavedKind> savedKindOf(std::string_view key) { return declaredKindOf(key); }

const std::vector<std::string>& savedKeys() { return declaredKeys(); }

void writeSelection(Prefs& prefs, std::initializer_list<std::string_view> group, std::string_view chosen) {
  for (auto key : group) prefs.setInt(key, key == chosen ? 1 : 0);
}

}  // namespace kalkan
