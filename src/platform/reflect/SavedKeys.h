#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace kalkan {

// Where and how a key of the saved progress is kept.
enum class SavedKind { PlainInt, PlainFloat, Protected };

// One key a component saves, declared next to the class (Describer::saves) and used by
// its code wherever it reads or writes the key: it passes as the key's text.
struct SavedKey {
  constexpr SavedKey(std::string_view n, SavedKind k = SavedKind::PlainInt) : name(n), kind(k) {}

  std::string_view name;
  SavedKind kind;
  constexpr operator std::string_view() const { return name; }
};

// A numbered family of keys: the stem, the number in decimal without leading zeros, the
// tail ("Kilic", 1 to 8, "Acik": "Kilic1Acik" to "Kilic8Acik").
struct SavedFamily {
  constexpr SavedFamily(std::string_view s, int from, int to, std::string_view t = {},
                        SavedKind k = SavedKind::PlainInt)
      : stem(s), first(from), last(to), tail(t), kind(k) {}

  std::string_view stem;
  int first;
  int last;
  std::string_view tail;
  SavedKind kind;

  // The key of number n, written the same way whether n is in the family or not.
  std::string key(int n) const;
  // n for a key of the family written exactly as key(n) writes it.
  std::optional<int> numberOf(std::string_view key) const;
};

// What a type declared, as its TypeInfo keeps it: a single key or a family.
struct SavedKeyInfo {
  std::string stem;
  std::string tail;
  bool numbered = false;
  int first = 0;
  int last = 0;
  SavedKind kind = SavedKind::PlainInt;

  static SavedKeyInfo of(const SavedKey& k);
  static SavedKeyInfo of(const SavedFamily& f);
  bool matches(std::string_view key) const;
  // Every key it stands for, in number order.
  std::vector<std::string> keys() const;
};

// The keys declared by every type any registry of this process has registered (a type
// registered by several registries counts once), so that tools without a registry at
// hand can ask. Types are filed by name, so the answers do not depend on which registry
// came first.
void noteSavedKeys(std::type_index type, std::string_view typeName, const std::vector<SavedKeyInfo>& keys);
// How the type that declares `key` keeps it; nothing for a key no noted type declares.
std::optional<SavedKind> declaredKindOf(std::string_view key);
// Every declared key once, by type name and then in declaration order. The list grows
// while types are being registered and holds still after.
const std::vector<std::string>& declaredKeys();

}  // namespace kalkan
