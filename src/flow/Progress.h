#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/reflect/SavedKeys.h"
#include "platform/store/Prefs.h"

namespace kalkan {

// Helpers for the conventions of the saved progress.

// The level keys, 1 once the level is unlocked, written by the level's referee on a
// completion; the promotion code of the advertising service writes the whole range.
inline constexpr SavedFamily kLevelKeys{"Level", 0, 99};

// The key of level n: "Level" followed by n in decimal, no leading zeros; also the
// level's scene name.
inline std::string levelKey(int n) { return kLevelKeys.key(n); }

// n for "Level<n>" written exactly as levelKey writes it; 0 for anything else.
int levelNumber(std::string_view sceneName);

// A flag means yes only when it is exactly 1: 0, absent, 2 and -1 all mean no.
inline bool isFlagSet(const Prefs& prefs, std::string_view key) { return prefs.getInt(key) == 1; }

// The kind of a key the game reads; nothing for a key it does not know (platform packages'
// keys, typos). Both answer from the keys the component types declare, so they know the
// types registered so far in this process (a registry of the game's types made once is
// enough).
std::optional<SavedKind> savedKindOf(std::string_view key);
// Every key the game reads, by owning type's name and then in its declaration order.
const std::vector<std::string>& savedKeys();

// Writes a selection group whole: the chosen key 1, every other key of the group 0.
void writeSelection(Prefs& prefs, std::initializer_list<std::string_view> group, std::string_view chosen);

}  // namespace kalkan
