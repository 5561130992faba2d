#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/store/Prefs.h"

namespace kalkan {

// Helpers for the conventions of the saved progress.

// The key of level n: "Level" followed by n in decimal, no leading zeros; also the
// level's scene name.
inline std::string levelKey(int n) { return "Level" + std::to_string(n); }

// n for "Level<n>" written exactly as levelKey writes it; 0 for anything else.
int levelNumber(std::string_view sceneName);

// A flag means yes only when it is exactly 1: 0, absent, 2 and -1 all mean no.
inline bool isFlagSet(const Prefs& prefs, std::string_view key) { return prefs.getInt(key) == 1; }

// Where and how the game keeps a key of the saved progress.
enum class SavedKind { PlainInt, PlainFloat, Protected };
// The kind of a key the game reads; nothing for a key it does not know (platform packages'
// keys, typos).
std::optional<SavedKind> savedKindOf(std::string_view key);
// Every key the game reads, in the order of the saved-progress catalogue.
const std::vector<std::string>& savedKeys();

// Writes a selection group whole: the chosen key 1, every other key of the group 0.
void writeSelection(Prefs& prefs, std::initializer_list<std::string_view> group, std::string_view chosen);

}  // namespace kalkan
