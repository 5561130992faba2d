#pragma once
#include <vector>

#include "platform/kit/ItemList.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The hero's inventory and hands. Items come from the kit's item list by id; equip
// area 0 is the weapon hand (sword or bow), area 1 the shield hand. An equipped item
// stays in the inventory. There is no item animation: everything happens at once.
class ItemManager : public Component {
 public:
  static constexpr int kWeaponArea = 0;
  static constexpr int kShieldArea = 1;
  static constexpr int kAreaCount = 2;

  struct Item {
    ItemDef def;
    int amount = 0;
  };

  static void describe(Describer<ItemManager>& d);

  // Kit item ids the owner carries from the start, each added once and equipped in its
  // own area. Equipment chosen in the shop is handed over by the game on top of these.
  std::vector<int> startItems;

  void onCreate() override;
  void onStart() override;

  // Adds `amount` of the item (stacking up to its maximum; a non-stacking item is held
  // once). With autoEquip the item also goes into its own area (sword and bow 0,
  // shield 1). An unknown id or a non-positive amount adds nothing.
  void addItem(int id, int amount, bool autoEquip);
  // The held item with the id, or null.
  Item* findItem(int id);
  const Item* findItem(int id) const;
  // Puts a held item into an area, replacing what was there. A null item, an item not
  // held here, or an area out of range does nothing. `autoEquip` marks the item as
  // drawn rather than only carried.
  void equipItem(const Item* item, int area, bool autoEquip);
  void equip(int id, int area, bool autoEquip) { equipItem(findItem(id), area, autoEquip); }
  // Empties the area; nothing for an empty area or one out of range.
  void unequip(int area);

  const Item* equipped(int area) const;
  int equippedId(int area) const;
  // Takes `amount` from a held item (removing it at 0); false when not enough is held.
  bool consume(int id, int amount = 1);
  // The first held item of a kind (arrows for the bow), or null.
  Item* findKind(ItemKind kind);
  const std::vector<Item>& items() const { return items_; }

  Event onChangeEquipment;
  // Raised once when the inventory starts, its start items in it: where the game hands
  // over the equipment of its own choosing.
  Event onReady;

 private:
  void refreshState();
  std::vector<Item> items_;
  // Ids in each area, -1 for empty; exposed to scenarios as "equipped".
  std::vector<int> equippedIds_ = std::vector<int>(kAreaCount, -1);
  std::vector<bool> drawn_ = std::vector<bool>(kAreaCount, false);
  std::vector<int> heldIds_;
};

}  // namespace kalkan
