/*
 * Keeps one process-wide index of the saved keys that types declare, and answers which keys exist
 * and how each is kept. noteSavedKeys files a type's declarations under a mutex and rebuilds two
 * derived lists: the types ordered by name, and the flat key list without repeats. declaredKindOf
 * walks the first and declaredKeys hands out the second. Numbered keys are written by keyText and
 * read back by numberBetween, so the two must agree on the format.
 */
#include "platform/reflect/SavedKeys.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <set>

namespace kalkan {

namespace {

std::string keyText(std::string_view stem, int n, std::string_view tail) {
  std::string k(stem);
  k += std::to_string(n);
  k += tail;
  return k;
}

// The number between stem and tail in its one written form: "0", or digits without a
// leading zero.
std::optional<int> numberBetween(std::string_view key, std::string_view stem, std::string_view tail) {
  // The size test leaves at least one character between stem and tail, so digits[0] below exists
  // and the two ends cannot overlap.
  if (key.size() <= stem.size() + tail.size() || !key.starts_with(stem) || !key.ends_with(tail)) return std::nullopt;
  const std::string_view digits = key.substr(stem.size(), key.size() - stem.size() - tail.size());
  // Nine digits always fit an int. "Kilic08Acik" is refused here, because key(8) writes
  // "Kilic8Acik".
  if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || digits[0] == '-' || digits[0] == '+')
    return std::nullopt;
  return n;
}

struct Declared {
  std::string typeName;
  std::vector<SavedKeyInfo> keys;
};

struct Index {
  std::mutex mutex;
  std::map<std::type_index, Declared> byType;
  // By type name, then in the order each type noted them.
  std::vector<const Declared*> ordered;
  std::vector<std::string> keys;

  void rebuild() {
    ordered.clear();
    // These pointers stay good as more types are added, since a std::map does not move its nodes.
    for (const auto& [type, d] : byType) ordered.push_back(&d);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Declared* a, const Declared* b) { return a->typeName < b->typeName; });
    keys.clear();
    // A key that two types declare keeps its first place; the set takes its own copy before the
    // string is moved into the list.
    std::set<std::string, std::less<>> seen;
    for (const Declared* d : ordered)
      for (const SavedKeyInfo& k : d->keys)
        for (std::string& key : k.keys())
          if (seen.insert(key).second) keys.push_back(std::move(key));
  }
};

// Never destroyed: tools may ask while the process ends.
Index& index() {
  static Index* i = new Index;
  return *i;
}

}  // namespace

std::string SavedFamily::key(int n) const { return keyText(stem, n, tail); }

std::optional<int> SavedFamily::numberOf(std::string_view key) const {
  const auto n = numberBetween(key, stem, tail);
  if (!n || *n < first || *n > last) return std::nullopt;
  return n;
}

SavedKeyInfo SavedKeyInfo::of(const SavedKey& k) { return {std::string(k.name), {}, false, 0, 0, k.kind}; }
SavedKeyInfo SavedKeyInfo::of(const SavedFamily& f) {
  return {std::string(f.stem), std::string(f.tail), true, f.first, f.last, f.kind};
}

bool SavedKeyInfo::matches(std::string_view key) const {
  if (!numbered) return key == stem;
  // The temporary family only views this object's strings and is gone at the end of the statement.
  return SavedFamily{stem, first, last, tail, kind}.numberOf(key).has_value();
}

std::vector<std::string> SavedKeyInfo::keys() const {
  if (!numbered) return {stem};
  std::vector<std::string> out;
  for (int n = first; n <= last; ++n) out.push_back(keyText(stem, n, tail));
  return out;
}

void noteSavedKeys(std::type_index type, std::string_view typeName, const std::vector<SavedKeyInfo>& keys) {
  if (keys.empty()) return;
  Index& i = index();
  std::lock_guard lock(i.mutex);
  // The first note of a type wins: a repeat from another registry changes nothing and skips the
  // rebuild.
  if (!i.byType.emplace(type, Declared{std::string(typeName), keys}).second) return;
  i.rebuild();
}

std::optional<SavedKind> declaredKindOf(std::string_view key) {
  Index& i = index();
  std::lock_guard lock(i.mutex);
  // When two types declare the same key, the one whose name sorts first decides the kind.
  for (const Declared* d : i.ordered)
    for (const SavedKeyInfo& k : d->keys)
      if (k.matches(key)) return k.kind;
  return std::nullopt;
}

const std::vector<std::string>& declaredKeys() {
  Index& i = index();
  std::lock_guard lock(i.mutex);
  return i.keys;
}

}  // namespace kalkan
