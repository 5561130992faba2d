/*
 * Checks the item list and the inventory built on it. The first tests load the shipped list and
 * feed broken lists to the parser, which reports faults through an error vector and returns an
 * empty list. The others work on an ItemManager inside a world, where an item has to be added
 * before it can be equipped. Area 0 is the weapon hand and area 1 the shield hand.
 */
#include <gtest/gtest.h>

#include "kit/KitWorld.h"

using namespace kalkan;
using kalkan::test::KitWorld;

TEST(KitItems, ShippedListHoldsEveryIdTheGameNames) {
  std::vector<std::string> errors;
  ItemList list = ItemList::load(std::string(KALKAN_SOURCE_DIR) + "/content/items.json", errors);
  // The message is built only when the check fails, so errors.front() is not read on an empty
  // vector.
  ASSERT_TRUE(errors.empty()) << errors.front();
  struct Want {
    std::vector<int> ids;
    ItemKind kind;
  } wants[] = {{{23, 24, 25, 26, 27, 4, 5, 6}, ItemKind::Sword},
               {{29, 30, 31, 32, 33, 2, 3}, ItemKind::Shield},
               {{20, 0, 1}, ItemKind::Bow},
               {{21}, ItemKind::Arrow}};
  for (const auto& w : wants)
    for (int id : w.ids) {
      const ItemDef* d = list.find(id);
      ASSERT_NE(d, nullptr) << "id " << id;
      EXPECT_EQ(d->kind, w.kind) << "id " << id;
      EXPECT_FALSE(d->name.empty());
      // Arrows are left out of both value checks; in this list the damage of a shot is asked of
      // the bow.
      if (w.kind == ItemKind::Sword || w.kind == ItemKind::Bow) {
        EXPECT_GT(d->damage, 0.0f) << "id " << id;
      }
      if (w.kind == ItemKind::Shield) {
        EXPECT_GT(d->defence, 0.0f) << "id " << id;
      }
    }
  // This is a lower bound, while the stacking check in EquipAndUnequipByArea needs a maximum of
  // exactly 9999.
  EXPECT_GE(list.find(21)->maxStack, 9999);
}

TEST(KitItems, BadListsAreRefusedWithClearErrors) {
  struct Case {
    const char* json;
    // A piece of the expected message, not the whole of it. Positions count from 0, so items[1] is
    // the second entry, the one that repeats the id.
    const char* error;
  } cases[] = {
      {R"([1, 2])", "expected {\"items\""},
      {R"({"items": [{"id": 1, "name": "A", "kind": "sword", "damage": 5}, {"id": 1, "name": "B", "kind": "bow", "damage": 5}]})",
       "items[1] (id 1): id used twice"},
      {R"({"items": [{"id": 2, "name": "A", "kind": "axe"}]})", "\"kind\" must be one of"},
      {R"({"items": [{"id": 3, "name": "A", "kind": "sword"}]})", "a sword needs \"damage\""},
      {R"({"items": [{"id": 4, "name": "A", "kind": "shield", "defence": 140}]})", "\"defence\" must be a number from 0 to 100"},
      {R"({"items": [{"id": -4, "name": "A", "kind": "arrow"}]})", "\"id\" must be a whole number"},
      {R"({"items": [{"id": 5, "kind": "arrow", "colour": "red"}]})", "unknown key \"colour\""},
      {R"({"items": [{"id": 6, "name": "", "kind": "arrow"}]})", "\"name\" must be a non-empty string"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    ItemList l = ItemList::parse(Json::parse(c.json), "items.json", errors);
    // One bad entry empties the whole list: in the case of the repeated id, the valid first item
    // is not kept either.
    EXPECT_TRUE(l.empty()) << c.json;
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find(c.error), std::string::npos) << c.json << "\ngot: " << all;
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the first message begins with the source name passed to parse().
    EXPECT_EQ(all.rfind("items.json", 0), 0u) << all;
  }
}

TEST(KitItems, MissingListIsLoggedOnceAndFindsNothing) {
  kalkan::test::TestWorld w;  // in-memory content: there is no items.json
  w.loadScene(R"([{"name": "Hero", "components": [{"type": "ItemManager"}]}])");
  auto* im = w.comp<ItemManager>("Hero");
  im->addItem(23, 1, true);
  im->equip(23, 0, true);
  EXPECT_EQ(im->equippedId(0), -1);
  // Adding and equipping both need the list, yet the log holds a single line about it.
  EXPECT_EQ(w.log().count("item list:"), 1u);
}

TEST(KitItems, EquipAndUnequipByArea) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero() + "]");
  ItemManager& im = w.heroItems();
  int changes = 0;
  im.onChangeEquipment.addListener([&] { ++changes; });
  // The last argument is the auto-equip flag; with false the items are held but both hands stay
  // empty and no change is reported.
  im.addItem(23, 1, false);
  im.addItem(29, 1, false);
  im.addItem(20, 1, false);
  EXPECT_EQ(im.equippedId(0), -1);
  EXPECT_EQ(changes, 0);

  im.equip(23, ItemManager::kWeaponArea, true);
  im.equip(29, ItemManager::kShieldArea, true);
  EXPECT_EQ(im.equippedId(0), 23);
  EXPECT_EQ(im.equippedId(1), 29);
  // A bow replaces the sword in the weapon hand; the shield stays.
  im.equipItem(im.findItem(20), 0, true);
  EXPECT_EQ(im.equippedId(0), 20);
  EXPECT_EQ(im.equippedId(1), 29);
  EXPECT_NE(im.findItem(23), nullptr) << "an unequipped item stays in the inventory";

  im.unequip(0);
  EXPECT_EQ(im.equippedId(0), -1);
  EXPECT_EQ(im.equippedId(1), 29);
  // The four changes are the sword, the shield, the bow that took the sword's place, and the
  // unequip. Calls that alter nothing must leave this count alone.
  EXPECT_EQ(changes, 4);
  // Nothing to do: empty area, areas out of range, ids unknown or not held.
  im.unequip(0);
  im.unequip(2);
  im.unequip(-1);
  im.equip(23, 2, true);
  im.equip(999, 0, true);
  // 24 is a sword in the shipped list, but the hero has not been given one yet, so knowing the id
  // is not enough.
  im.equip(24, 0, true);
  im.equipItem(nullptr, 0, true);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(im.equippedId(0), -1);
  EXPECT_EQ(im.findItem(999), nullptr);
  im.addItem(999, 1, true);
  EXPECT_EQ(im.findItem(999), nullptr);
  EXPECT_TRUE(w.log().contains("no item with id 999"));

  // Auto-equip on adding puts an item in its own area.
  im.addItem(30, 1, true);
  // The weapon hand was empty and takes the sword, while shield 30 has just pushed 29 out of the
  // other hand.
  im.addItem(24, 1, true);
  EXPECT_EQ(im.equippedId(1), 30);
  EXPECT_EQ(im.equippedId(0), 24);
  // Arrows stack up to their maximum; the hands do not take them.
  im.addItem(21, 9999, true);
  im.addItem(21, 50, false);
  // 9999 + 50 would be 10049; the stack stops at the item's maximum.
  EXPECT_EQ(im.findItem(21)->amount, 9999);
  EXPECT_EQ(im.equippedId(0), 24);
  // Scenarios read the hands.
  EXPECT_EQ(im.typeInfo().field("equipped")->get(im), Json::array({24, 30}));
}
