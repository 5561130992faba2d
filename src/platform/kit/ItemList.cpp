/*
 * Turns the JSON item list into checked definitions and keeps one list per engine. On first use
 * of() goes through load(), which reads the text, and parse(), which checks it and collects
 * messages instead of stopping at the first. of() then logs those messages. install() fills the
 * same cache, so a later of() reads no file.
 */
#include "platform/kit/ItemList.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/load/Content.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {
// The flag is separate from the list because an empty list is also what a failed read leaves
// behind.
struct ItemListCache {
  explicit ItemListCache(Engine&) {}
  bool loaded = false;
  ItemList list;
};

// The match is exact, so "Sword" is refused; `out` stays untouched when nothing matches.
bool kindFromName(std::string_view s, ItemKind& out) {
  static const std::pair<const char*, ItemKind> kinds[] = {
      {"sword", ItemKind::Sword}, {"shield", ItemKind::Shield}, {"bow", ItemKind::Bow}, {"arrow", ItemKind::Arrow}};
  for (const auto& [name, k] : kinds)
    if (s == name) {
      out = k;
      return true;
    }
  return false;
}
}  // namespace

const char* itemKindName(ItemKind k) {
  switch (k) {
    case ItemKind::Sword: return "sword";
    case ItemKind::Shield: return "shield";
    case ItemKind::Bow: return "bow";
    case ItemKind::Arrow: return "arrow";
  }
  return "?";
}

ItemList ItemList::parse(const Json& j, const std::string& file, std::vector<std::string>& errors) {
  // The caller's vector may already hold messages, so success is judged by whether it grew.
  std::size_t before = errors.size();
  ItemList out;
  if (!j.is_object() || !j.contains("items") || !j["items"].is_array()) {
    errors.push_back(file + ": expected {\"items\": [...]}");
    return {};
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "items") errors.push_back(file + ": unknown key \"" + it.key() + "\"");
  static const std::set<std::string> known = {"id", "name", "kind", "damage", "defence", "maxStack"};
  std::set<int> seen;
  const Json& items = j["items"];
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Json& e = items[i];
    std::string where = file + ": items[" + std::to_string(i) + "]";
    // Captures `where` by reference, so messages raised after the id is read carry it too, as in
    // "items[2] (id 23)".
    auto bad = [&](const std::string& what) { errors.push_back(where + ": " + what); };
    if (!e.is_object()) {
      bad("expected an object");
      continue;
    }
    for (auto k = e.begin(); k != e.end(); ++k)
      if (!known.count(k.key())) bad("unknown key \"" + k.key() + "\"");
    ItemDef d;
    // The type is tested before the value is read, and the range is tested before narrowing to
    // int: 3000000000 is a whole number but would not fit.
    if (!e.contains("id") || !e["id"].is_number_integer() || e["id"].get<long long>() < 0 ||
        e["id"].get<long long>() > INT_MAX) {
      bad("\"id\" must be a whole number from 0");
    } else {
      d.id = e["id"].get<int>();
      where += " (id " + std::to_string(d.id) + ")";
      if (!seen.insert(d.id).second) bad("id used twice");
    }
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
      bad("\"name\" must be a non-empty string");
    else
      d.name = e["name"].get<std::string>();
    if (!e.contains("kind") || !e["kind"].is_string() || !kindFromName(e["kind"].get<std::string>(), d.kind)) {
      bad("\"kind\" must be one of sword, shield, bow, arrow");
      // Without a kind there is no telling which values are required, so the rest of the entry is
      // skipped.
      continue;
    }
    // A missing key is no error here and leaves the default in place; the keys a kind requires are
    // tested separately below.
    auto number = [&](const char* key, float lo, float hi, float& dst) {
      if (!e.contains(key)) return;
      const Json& v = e[key];
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
        bad(std::string("\"") + key + "\" must be a number from " + std::to_string(int(lo)) + " to " +
            std::to_string(int(hi)));
        return;
      }
      dst = v.get<float>();
    };
    bool weapon = d.kind == ItemKind::Sword || d.kind == ItemKind::Bow;
    if (weapon && !e.contains("damage")) bad(std::string("a ") + itemKindName(d.kind) + " needs \"damage\"");
    if (d.kind == ItemKind::Shield && !e.contains("defence")) bad("a shield needs \"defence\"");
    number("damage", 0, 1e6f, d.damage);
    number("defence", 0, 100, d.defence);
    // The default depends on the kind, so it is set first and an explicit "maxStack" then
    // overrides it.
    d.maxStack = d.kind == ItemKind::Arrow ? 9999 : 1;
    if (e.contains("maxStack")) {
      const Json& v = e["maxStack"];
      if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > INT_MAX)
        bad("\"maxStack\" must be a whole number from 1");
      else
        d.maxStack = v.get<int>();
    }
    out.items_.push_back(std::move(d));
  }
  // Entries with a bad field were still appended above; this test keeps them from reaching the
  // caller.
  if (errors.size() != before) return {};
  return out;
}

ItemList ItemList::load(const std::filesystem::path& file, std::vector<std::string>& errors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.push_back(file.string() + ": cannot be read");
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  Json j;
  std::string err;
  if (!parseJsonText(ss.str(), j, err)) {
    errors.push_back(file.string() + ": " + err);
    return {};
  }
  return parse(j, file.string(), errors);
}

const ItemList& ItemList::of(Engine& engine) {
  auto& cache = engine.module<ItemListCache>();
  if (!cache.loaded) {
    // Set before reading, so a failed read is neither repeated nor logged again on the next call.
    cache.loaded = true;
    std::vector<std::string> errors;
    // In-memory content has no folder: never read a stray file from the working one.
    if (engine.content().dir().empty()) errors.push_back("the content has no folder, so no items.json");
    else cache.list = load(engine.content().dir() / "items.json", errors);
    for (const auto& e : errors) engine.log().error("item list: " + e);
  }
  return cache.list;
}

void ItemList::install(Engine& engine, ItemList list) {
  auto& cache = engine.module<ItemListCache>();
  cache.loaded = true;
  cache.list = std::move(list);
}

// Ids are unique in a parsed list, so the first match is the only one. The pointer leads into this
// list and does not outlive its contents.
const ItemDef* ItemList::find(int id) const {
  for (const auto& d : items_)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace kalkan
