#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Types.h"

namespace kalkan {

class Engine;

enum class ItemKind { Sword, Shield, Bow, Arrow };
const char* itemKindName(ItemKind k);

// One entry of the kit's item list.
struct ItemDef {
  int id = -1;
  std::string name;
  ItemKind kind = ItemKind::Sword;
  float damage = 0;   // swords and bows (a bow's damage is its arrows')
  float defence = 0;  // shields: percent taken off each blow, 0 to 100
  int maxStack = 1;   // how many one inventory entry holds
};

// The kit's item list, content/items.json:
//   {"items": [{"id": 23, "name": "Iron Sword", "kind": "sword", "damage": 40}, ...]}
// kind is "sword", "shield", "bow" or "arrow"; swords and bows carry "damage", shields
// "defence"; "maxStack" is optional (default 1, arrows 9999).
class ItemList {
 public:
  // Reads and checks a list; every problem goes to `errors` ("items.json: items[2]: ...")
  // and a list with problems comes back empty.
  static ItemList parse(const Json& j, const std::string& file, std::vector<std::string>& errors);
  static ItemList load(const std::filesystem::path& file, std::vector<std::string>& errors);

  // The engine's list: content/items.json, read on first use and kept for the engine's
  // life. Problems are logged once; the list is then empty and finds nothing.
  static const ItemList& of(Engine& engine);
  // Replaces the engine's list (tests, tools).
  static void install(Engine& engine, ItemList list);

  const ItemDef* find(int id) const;
  const std::vector<ItemDef>& items() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<ItemDef> items_;
};

}  // namespace kalkan
