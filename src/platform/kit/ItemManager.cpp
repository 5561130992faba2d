/*
 * Keeps the held items and, for each equip area, the id of the item in it. Areas store ids rather
 * than pointers because adding or erasing can move the entries; equipped() looks the id up again.
 * addItem() copies the definition from the engine's list and may hand the entry to equipItem(),
 * while consume() empties the areas before it erases one. refreshState() rebuilds the id list
 * exposed as "items".
 */
#include "platform/kit/ItemManager.h"

#include <algorithm>
#include <string>

#include "platform/scene/Engine.h"

namespace kalkan {

void ItemManager::describe(Describer<ItemManager>& d) {
  d.field("startItems", &ItemManager::startItems)
      .field("onChangeEquipment", &ItemManager::onChangeEquipment)
      .field("onReady", &ItemManager::onReady)
      .state("equipped", &ItemManager::equippedIds_)
      .state("items", &ItemManager::heldIds_);
}

void ItemManager::onCreate() {
  // Read the list now so a broken file is reported when the level starts.
  (void)ItemList::of(engine());
  // Carried from the first frame, so whatever starts next sees them in hand.
  for (int id : startItems) addItem(id, 1, true);
}

void ItemManager::onStart() { onReady.invoke(); }

void ItemManager::addItem(int id, int amount, bool autoEquip) {
  const ItemDef* def = ItemList::of(engine()).find(id);
  if (!def) {
    log().warning("ItemManager: no item with id " + std::to_string(id) + " in the item list");
    return;
  }
  if (amount <= 0) return;
  Item* held = findItem(id);
  if (!held) {
    items_.push_back({*def, 0});
    // Taken after the append, which may have moved the whole vector.
    held = &items_.back();
  }
  // Added in a wider type so a huge amount cannot overflow before the cap: 9990 arrows plus 20,
  // with a maxStack of 9999, gives 9999.
  long long total = static_cast<long long>(held->amount) + amount;
  held->amount = static_cast<int>(std::min<long long>(total, def->maxStack));
  refreshState();
  if (autoEquip) {
    if (def->kind == ItemKind::Sword || def->kind == ItemKind::Bow) equipItem(held, kWeaponArea, true);
    else if (def->kind == ItemKind::Shield) equipItem(held, kShieldArea, true);
  }
}

// The pointer lasts only until an item is next added or erased.
ItemManager::Item* ItemManager::findItem(int id) {
  for (auto& i : items_)
    if (i.def.id == id) return &i;
  return nullptr;
}

const ItemManager::Item* ItemManager::findItem(int id) const {
  for (const auto& i : items_)
    if (i.def.id == id) return &i;
  return nullptr;
}

// Goes by inventory order, so with two sorts of arrow the one added first is found first.
ItemManager::Item* ItemManager::findKind(ItemKind kind) {
  for (auto& i : items_)
    if (i.def.kind == kind && i.amount > 0) return &i;
  return nullptr;
}

void ItemManager::equipItem(const Item* item, int area, bool autoEquip) {
  if (!item || area < 0 || area >= kAreaCount) return;
  // Only items of this inventory (checked by address, before touching the item).
  bool ours = std::any_of(items_.begin(), items_.end(), [item](const Item& i) { return &i == item; });
  if (!ours) return;
  equippedIds_[static_cast<std::size_t>(area)] = item->def.id;
  changed();
  drawn_[static_cast<std::size_t>(area)] = autoEquip;
  onChangeEquipment.invoke();
}

void ItemManager::unequip(int area) {
  // An area that is already empty returns here, so no change event is raised for it.
  if (area < 0 || area >= kAreaCount || equippedIds_[static_cast<std::size_t>(area)] < 0) return;
  equippedIds_[static_cast<std::size_t>(area)] = -1;
  changed();
  drawn_[static_cast<std::size_t>(area)] = false;
  onChangeEquipment.invoke();
}

const ItemManager::Item* ItemManager::equipped(int area) const {
  if (area < 0 || area >= kAreaCount) return nullptr;
  int id = equippedIds_[static_cast<std::size_t>(area)];
  return id < 0 ? nullptr : findItem(id);
}

int ItemManager::equippedId(int area) const {
  const Item* i = equipped(area);
  return i ? i->def.id : -1;
}

bool ItemManager::consume(int id, int amount) {
  Item* it = findItem(id);
  if (!it || amount <= 0 || it->amount < amount) return false;
  it->amount -= amount;
  if (it->amount == 0) {
    // Done before the erase so no area keeps an id that is no longer held. Both areas are tried,
    // since equipItem() does not tie an item's kind to an area.
    for (int a = 0; a < kAreaCount; ++a)
      if (equippedIds_[static_cast<std::size_t>(a)] == id) unequip(a);
    // The pointer's offset from the start of the storage gives the index to erase.
    items_.erase(items_.begin() + (it - items_.data()));
    refreshState();
  }
  return true;
}

void ItemManager::refreshState() {
  heldIds_.clear();
  for (const auto& i : items_) heldIds_.push_back(i.def.id);
}

}  // namespace kalkan
