#pragma once
#include <string>

#include "platform/kit/ItemList.h"
#include "platform/kit/ItemManager.h"
#include "platform/kit/MeleeSoldierAI.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInputController.h"
#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace kalkan::test {

// A test world with the shipped item list, and the pieces of a small level: a walkable
// floor, the hero and soldiers, written in the scene-file format.
class KitWorld : public TestWorld {
 public:
  explicit KitWorld(std::function<void(TypeRegistry&)> extraTypes = {}) : TestWorld(std::move(extraTypes)) {
    std::vector<std::string> errors;
    ItemList::install(*engine, ItemList::load(std::string(KALKAN_SOURCE_DIR) + "/content/items.json", errors));
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  static std::string floor() {
    return R"({"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [200, 200]}]}]})";
  }
  // The hero at a position, facing +Z; `extra` adds components or fields to the
  // PlayerCharacter ({"maxHealth": 100} style, without braces).
  static std::string hero(const std::string& pos = "[0, 0, 0]", const std::string& extra = "") {
    return R"({"name": "Hero", "tag": "Player", "position": )" + pos +
           R"(, "components": [
        {"type": "PlayerCharacter", "maxHealth": 100)" +
           (extra.empty() ? "" : ", " + extra) + R"(},
        {"type": "PlayerInputController"},
        {"type": "ItemManager"},
        {"type": "SwimmingAction"},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]})";
  }
  static std::string soldier(const std::string& name, const std::string& pos, const std::string& fields = "") {
    return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": )" + pos + R"(, "components": [
        {"type": "MeleeSoldierAI")" +
           (fields.empty() ? "" : ", " + fields) + R"(},
        {"type": "NavAgent", "speed": 3.5},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]})";
  }

  PlayerCharacter& heroChar() { return *comp<PlayerCharacter>("Hero"); }
  ItemManager& heroItems() { return *comp<ItemManager>("Hero"); }
  MeleeSoldierAI& ai(const std::string& path) { return *comp<MeleeSoldierAI>(path); }
  Input& input() { return engine->module<Input>(); }

  // One tap of a virtual button: down for one frame, then up.
  void tapButton(const std::string& name) {
    input().setButtonDown(name);
    engine->step();
    input().setButtonUp(name);
    engine->step();
  }
  void arm(int weapon, int shield = -1) {
    heroItems().addItem(weapon, 1, false);
    heroItems().equip(weapon, ItemManager::kWeaponArea, true);
    if (shield >= 0) {
      heroItems().addItem(shield, 1, false);
      heroItems().equip(shield, ItemManager::kShieldArea, true);
    }
  }
};

}  // namespace kalkan::test
