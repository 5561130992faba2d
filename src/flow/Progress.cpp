#include "flow/Progress.h"

#include <charconv>

namespace kalkan {

int levelNumber(std::string_view name) {
  constexpr std::string_view prefix = "Level";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = name.substr(prefix.size());
  if (digits.size() > 4 || digits[0] < '1' || digits[0] > '9') return 0;
  int n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
  return n;
}

std::optional<SavedKind> savedKindOf(std::string_view key) {
  if (key == "CurrentMoney" || key == "CurrentArrow") return SavedKind::Protected;
  if (key == "Volume" || key == "CameraSensitivity") return SavedKind::PlainFloat;
  // The level keys the promotion code writes run from 0 to 99.
  if (key == "Level0" || (levelNumber(key) >= 1 && levelNumber(key) <= 99)) return SavedKind::PlainInt;
  auto numbered = [&](std::string_view stem, int last, std::string_view tail) {
    if (key.size() != stem.size() + 1 + tail.size() || key.substr(0, stem.size()) != stem ||
        key.substr(stem.size() + 1) != tail)
      return false;
    const char d = key[stem.size()];
    return d >= '1' && d <= '0' + last;
  };
  if (numbered("Kilic", 8, "") || numbered("Kilic", 8, "Acik") || numbered("Kalkan", 7, "") ||
      numbered("Kalkan", 7, "Acik") || numbered("Yay", 3, "") || numbered("Armor", 3, ""))
    return SavedKind::PlainInt;
  static constexpr std::string_view kInts[] = {
      "Yay2Acik", "Yay3Acik", "Armor2Acik", "Armor3Acik", "BozkurtAcik", "Bozkurt", "Velkor", "Harvek", "Korsel",
      "CurrentHeal", "DahaOnceAcildi", "SensitivityOpened", "10GoldEarned", "Turkce", "English", "Arapca", "Rusca",
      "Spanish", "Urduca", "DinamikJoystikAcik", "QualityLevel", "PlayCount", "Rate"};
  for (auto k : kInts)
    if (key == k) return SavedKind::PlainInt;
  return std::nullopt;
}

const std::vector<std::string>& savedKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (int n = 0; n <= 99; ++n) k.push_back(levelKey(n));
    for (int n = 1; n <= 8; ++n) k.push_back("Kilic" + std::to_string(n));
    for (int n = 1; n <= 8; ++n) k.push_back("Kilic" + std::to_string(n) + "Acik");
    for (int n = 1; n <= 7; ++n) k.push_back("Kalkan" + std::to_string(n));
    for (int n = 1; n <= 7; ++n) k.push_back("Kalkan" + std::to_string(n) + "Acik");
    for (int n = 1; n <= 3; ++n) k.push_back("Yay" + std::to_string(n));
    for (int n = 1; n <= 3; ++n) k.push_back("Armor" + std::to_string(n));
    for (const char* key : {"Yay2Acik", "Yay3Acik", "Armor2Acik", "Armor3Acik", "BozkurtAcik", "Bozkurt", "Velkor",
                            "Harvek", "Korsel", "CurrentMoney", "CurrentArrow", "CurrentHeal", "DahaOnceAcildi",
                            "SensitivityOpened", "10GoldEarned", "Turkce", "English", "Arapca", "Rusca", "Spanish",
                            "Urduca", "DinamikJoystikAcik", "Volume", "CameraSensitivity", "QualityLevel", "PlayCount",
                            "Rate"})
      k.emplace_back(key);
    return k;
  }();
  return keys;
}

void writeSelection(Prefs& prefs, std::initializer_list<std::string_view> group, std::string_view chosen) {
  for (auto key : group) prefs.setInt(key, key == chosen ? 1 : 0);
}

}  // namespace kalkan
