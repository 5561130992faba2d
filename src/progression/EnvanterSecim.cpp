/*
 * Runs the equipment shop from one table of items, so that prices, keys, locks and button pairs
 * are looked up rather than coded per item. select leaves one flag true and shows a buy or an
 * equip button. SatinAl and Secim then find the item again through selected: the first trades gold
 * for ownership or supplies, the second marks an owned piece as carried. Ownership and carrying
 * are separate preference keys, and the carried ones are what CanManager and Choosen look at.
 */
#include "progression/EnvanterSecim.h"

#include <deque>
#include <string>

#include "flow/Progress.h"
#include "platform/scene/Engine.h"
#include "platform/store/SaveStore.h"
#include "progression/ArrowManager.h"
#include "progression/CanManager.h"
#include "progression/MoneyManager.h"

namespace kalkan {

namespace {
using E = EnvanterSecim;
using K = EnvanterSecim::Kind;

constexpr int kDraughtPrice = 3;
constexpr int kArrowPrice = 2;
constexpr int kArrowBundle = 50;

// The selection flags, in the order of EnvanterSecim::Item.
constexpr bool E::*kFlags[E::kItemCount] = {
    &E::Yay1,    &E::Yay2,    &E::Yay3,    &E::Klc1,    &E::Klc2,    &E::Klc3,    &E::Klc4,    &E::Klc5,
    &E::Klc6,    &E::Klc7,    &E::Klc8,    &E::Armr1,   &E::Armr2,   &E::Armr3,   &E::Kalkan1, &E::Kalkan2,
    &E::Kalkan3, &E::Kalkan4, &E::Kalkan5, &E::Kalkan6, &E::Kalkan7, &E::Bozkurt, &E::Sifa,    &E::Ok};
}  // namespace

// Builds the table on the first call and returns the same one afterwards. A row holds the item,
// its kind, the key that marks it carried, the key that marks it owned, the price in gold, its
// lock object and its button pair. For equipment a null ownership key means owned from the start,
// and a price of 0 keeps SatinAl from selling the item.
const std::array<E::ItemInfo, E::kItemCount>& EnvanterSecim::items() {
  // The keys' texts, kept for the life of the process.
  static std::deque<std::string> texts;
  // The table keeps bare pointers into these strings. A deque does not move its elements when one
  // is appended, so earlier pointers stay valid; a growing vector could move short strings and
  // leave the pointers dangling.
  auto key = [](const SavedFamily& f, int n) { return texts.emplace_back(f.key(n)).c_str(); };
  auto named = [](const SavedKey& k) { return texts.emplace_back(k.name).c_str(); };
  // Bow 1 has no key of its own: it is owned through sword 1's, which every start writes.
  static const std::array<ItemInfo, kItemCount> table = {{
      {kYay1, K::Bow, key(kBowKeys, 1), key(kSwordsOwned, 1), 0, nullptr, 1},
      {kYay2, K::Bow, key(kBowKeys, 2), key(kBowsOwned, 2), 100, &E::KilitYay, 1},
      {kYay3, K::Bow, key(kBowKeys, 3), key(kBowsOwned, 3), 150, &E::Kilit14, 1},
      {kKlc1, K::Sword, key(kSwordKeys, 1), key(kSwordsOwned, 1), 0, nullptr, 1},
      {kKlc2, K::Sword, key(kSwordKeys, 2), key(kSwordsOwned, 2), 50, &E::Kilit2, 1},
      {kKlc3, K::Sword, key(kSwordKeys, 3), key(kSwordsOwned, 3), 100, &E::Kilit3, 1},
      {kKlc4, K::Sword, key(kSwordKeys, 4), key(kSwordsOwned, 4), 150, &E::Kilit4, 1},
      {kKlc5, K::Sword, key(kSwordKeys, 5), key(kSwordsOwned, 5), 250, &E::Kilit5, 1},
      {kKlc6, K::Sword, key(kSwordKeys, 6), key(kSwordsOwned, 6), 10, &E::Kilit11, 3},
      {kKlc7, K::Sword, key(kSwordKeys, 7), key(kSwordsOwned, 7), 20, &E::Kilit12, 3},
      {kKlc8, K::Sword, key(kSwordKeys, 8), key(kSwordsOwned, 8), 30, &E::Kilit13, 3},
      {kArmr1, K::Armour, key(kArmourKeys, 1), nullptr, 0, nullptr, 1},
      {kArmr2, K::Armour, key(kArmourKeys, 2), key(kArmoursOwned, 2), 200, &E::Kilit16, 1},
      {kArmr3, K::Armour, key(kArmourKeys, 3), key(kArmoursOwned, 3), 300, &E::Kilit15, 1},
      {kKalkan1, K::Shield, key(kShieldKeys, 1), key(kShieldsOwned, 1), 0, nullptr, 2},
      {kKalkan2, K::Shield, key(kShieldKeys, 2), key(kShieldsOwned, 2), 30, &E::Kilit6, 2},
      {kKalkan3, K::Shield, key(kShieldKeys, 3), key(kShieldsOwned, 3), 60, &E::Kilit7, 2},
      {kKalkan4, K::Shield, key(kShieldKeys, 4), key(kShieldsOwned, 4), 100, &E::Kilit8, 2},
      {kKalkan5, K::Shield, key(kShieldKeys, 5), key(kShieldsOwned, 5), 200, &E::Kilit9, 2},
      {kKalkan6, K::Shield, key(kShieldKeys, 6), key(kShieldsOwned, 6), 50, &E::KilitKalkan6, 3},
      {kKalkan7, K::Shield, key(kShieldKeys, 7), key(kShieldsOwned, 7), 120, &E::KilitKalkan7, 3},
      {kBozkurt, K::Wolf, named(kWolfKey), named(kWolfOwned), 250, &E::Kilit10, 1},
      {kSifa, K::Draught, "Sifa", nullptr, kDraughtPrice, nullptr, 1},
      {kOk, K::Arrows, "Ok", nullptr, kArrowPrice, nullptr, 1},
  }};
  return table;
}

// Wolf, draughts and arrows give an empty list; for the other kinds Secim uses the list to clear
// what was carried before, 7 keys for shields.
std::vector<const char*> EnvanterSecim::groupOf(Kind k) {
  // A group is every piece of its kind, in the items' order.
  std::vector<const char*> group;
  if (k == K::Sword || k == K::Shield || k == K::Bow || k == K::Armour)
    for (const ItemInfo& it : items())
      if (it.kind == k) group.push_back(it.name);
  return group;
}

// Armour 2 is tested first and wins if both keys are set. With neither set the answer is 1, so a
// player who has chosen nothing counts as wearing armour 1.
int EnvanterSecim::armourCarried(const Prefs& prefs) {
  if (isFlagSet(prefs, kArmourKeys.key(2))) return 2;
  if (isFlagSet(prefs, kArmourKeys.key(3))) return 3;
  return 1;
}

void EnvanterSecim::describe(Describer<EnvanterSecim>& d) {
  d.saves(kSwordKeys)
      .saves(kShieldKeys)
      .saves(kBowKeys)
      .saves(kArmourKeys)
      .saves(kWolfKey)
      .saves(kSwordsOwned)
      .saves(kShieldsOwned)
      .saves(kBowsOwned)
      .saves(kArmoursOwned)
      .saves(kWolfOwned);
  // Matched with kFlags by index: a name out of place would bind another item's flag.
  const char* flagNames[kItemCount] = {"Yay1",    "Yay2",    "Yay3",    "Klc1",    "Klc2",    "Klc3",
                                       "Klc4",    "Klc5",    "Klc6",    "Klc7",    "Klc8",    "Armr1",
                                       "Armr2",   "Armr3",   "Kalkan1", "Kalkan2", "Kalkan3", "Kalkan4",
                                       "Kalkan5", "Kalkan6", "Kalkan7", "Bozkurt", "Sifa",    "Ok"};
  for (int i = 0; i < kItemCount; ++i) d.state(flagNames[i], kFlags[i]);
  d.field("Kilit2", &E::Kilit2)
      .field("Kilit3", &E::Kilit3)
      .field("Kilit4", &E::Kilit4)
      .field("Kilit5", &E::Kilit5)
      .field("Kilit6", &E::Kilit6)
      .field("Kilit7", &E::Kilit7)
      .field("Kilit8", &E::Kilit8)
      .field("Kilit9", &E::Kilit9)
      .field("Kilit10", &E::Kilit10)
      .field("Kilit11", &E::Kilit11)
      .field("Kilit12", &E::Kilit12)
      .field("Kilit13", &E::Kilit13)
      .field("Kilit14", &E::Kilit14)
      .field("Kilit15", &E::Kilit15)
      .field("Kilit16", &E::Kilit16)
      .field("KilitYay", &E::KilitYay)
      .field("KilitKalkan6", &E::KilitKalkan6)
      .field("KilitKalkan7", &E::KilitKalkan7)
      .field("SecimButton", &E::SecimButton)
      .field("SatinAlButton", &E::SatinAlButton)
      .field("SecimButton2", &E::SecimButton2)
      .field("SatinAlButton2", &E::SatinAlButton2)
      .field("SecimButton3", &E::SecimButton3)
      .field("SatinAlButton3", &E::SatinAlButton3)
      .state("theMM", &E::theMM)
      .state("theCM", &E::theCM)
      .state("theAM", &E::theAM)
      .op("Kilic1Sec", &E::Kilic1Sec)
      .op("Kilic2Sec", &E::Kilic2Sec)
      .op("Kilic3Sec", &E::Kilic3Sec)
      .op("Kilic4Sec", &E::Kilic4Sec)
      .op("Kilic5Sec", &E::Kilic5Sec)
      .op("Kilic6Sec", &E::Kilic6Sec)
      .op("Kilic7Sec", &E::Kilic7Sec)
      .op("Kilic8Sec", &E::Kilic8Sec)
      .op("Armor1Sec", &E::Armor1Sec)
      .op("Armor2Sec", &E::Armor2Sec)
      .op("Armor3Sec", &E::Armor3Sec)
      .op("Kalkan1Sec", &E::Kalkan1Sec)
      .op("Kalkan2Sec", &E::Kalkan2Sec)
      .op("Kalkan3Sec", &E::Kalkan3Sec)
      .op("Kalkan4Sec", &E::Kalkan4Sec)
      .op("Kalkan5Sec", &E::Kalkan5Sec)
      .op("Kalkan6Sec", &E::Kalkan6Sec)
      .op("Kalkan7Sec", &E::Kalkan7Sec)
      .op("Yay1Sec", &E::Yay1Sec)
      .op("Yay2Sec", &E::Yay2Sec)
      .op("Yay3Sec", &E::Yay3Sec)
      .op("BozkurtSec", &E::BozkurtSec)
      .op("SifaSec", &E::SifaSec)
      .op("OkSec", &E::OkSec)
      .op("SetFalseAllBools", &E::SetFalseAllBools)
      .op("SatınAl", &E::SatinAl)
      .op("Secim", &E::Secim);
}

bool& EnvanterSecim::flag(Item i) { return this->*kFlags[i]; }
bool EnvanterSecim::flag(Item i) const { return this->*kFlags[i]; }

// Returns the first true flag in Item order, or kItemCount as the mark for nothing selected;
// SatinAl and Secim check for that mark before they look up a row.
EnvanterSecim::Item EnvanterSecim::selected() const {
  for (int i = 0; i < kItemCount; ++i)
    if (flag(static_cast<Item>(i))) return static_cast<Item>(i);
  return kItemCount;
}

bool EnvanterSecim::owned(Item i) const {
  const ItemInfo& it = info(i);
  // Supplies are used up, so they are never owned: select offers them for buying each time and
  // Secim passes over them.
  if (it.kind == K::Draught || it.kind == K::Arrows) return false;
  if (!it.ownedKey) return true;  // armour 1
  return isFlagSet(engine().prefs(), it.ownedKey);
}

void EnvanterSecim::onStart() {
  Prefs& prefs = engine().prefs();
  prefs.save();
  for (int pair = 1; pair <= 3; ++pair) showPair(pair, false, false);
  theMM = engine().findFirst<MoneyManager>();
  theCM = engine().findFirst<CanManager>();
  theAM = engine().findFirst<ArrowManager>();
  // Sword 1 and shield 1 have a price of 0, which SatinAl refuses, so without these writes neither
  // could become owned here.
  prefs.setInt(kSwordsOwned.key(1), 1);
  prefs.setInt(kShieldsOwned.key(1), 1);
  // CanBari's menus set the time scale to 0; this lets time run again.
  engine().clock().setTimeScale(1.0f);
  showLocks();
}

void EnvanterSecim::showLocks() {
  for (const ItemInfo& it : items())
    if (it.lock)
      if (SceneObject* lock = (this->*it.lock).get()) lock->setActive(!isFlagSet(engine().prefs(), it.ownedKey));
}

// Pairs 1 and 2 are matched by number, and any other number gives the third.
SceneObject* EnvanterSecim::button(int pair, bool equip) const {
  if (equip) return (pair == 1 ? SecimButton : pair == 2 ? SecimButton2 : SecimButton3).get();
  return (pair == 1 ? SatinAlButton : pair == 2 ? SatinAlButton2 : SatinAlButton3).get();
}

void EnvanterSecim::showPair(int pair, bool equip, bool buy) {
  if (SceneObject* b = button(pair, true)) b->setActive(equip);
  if (SceneObject* b = button(pair, false)) b->setActive(buy);
}

void EnvanterSecim::SetFalseAllBools() {
  for (int i = 0; i < kItemCount; ++i) flag(static_cast<Item>(i)) = false;
}

void EnvanterSecim::select(Item i) {
  // An earlier item left flagged could be returned by selected in place of this one.
  SetFalseAllBools();
  flag(i) = true;
  const ItemInfo& it = info(i);
  const bool consumable = it.kind == K::Draught || it.kind == K::Arrows;
  const bool have = owned(i);
  // The other pairs keep what they show: buy and equip act on the item under selection, and
  // both refuse what it cannot take (owned equipment, an item not owned).
  if (consumable) showPair(1, false, true);
  else showPair(it.pair, have, !have);
  if (i == kArmr2 && !have) engine().prefs().save();
}

// Gold is needed for each purchase, the other two counters for their own supply. The refusal names
// the first one missing, in the order MoneyManager, CanManager, ArrowManager.
bool EnvanterSecim::countersPresent(bool needDraughts, bool needArrows) {
  if (theMM && (!needDraughts || theCM) && (!needArrows || theAM)) return true;
  refuse(std::string("no ") + (!theMM ? "MoneyManager" : !theCM && needDraughts ? "CanManager" : "ArrowManager") +
         " in the scene; nothing is bought");
  return false;
}

void EnvanterSecim::SatinAl() {
  // Declared first so that it lasts to the end of the function: the changes made through AddCan,
  // AddArrow and ReduceMoney and the closing save fall inside one batch, and goods and gold are
  // stored together.
  SaveStore::Batch oneSave = engine().store().batch();
  const Item i = selected();
  if (i != kItemCount && info(i).price > 0) {
    const ItemInfo& it = info(i);
    if (it.kind == K::Draught || it.kind == K::Arrows) {
      const bool draught = it.kind == K::Draught;
      // The order of the tests matters: countersPresent has to pass before currentGold is read or
      // a counter is called. With 2 gold the arrows are sold and the draught at 3 is not.
      if (countersPresent(draught, !draught) && theMM->currentGold.get() >= it.price) {
        if (draught) theCM->AddCan(1);
        else theAM->AddArrow(kArrowBundle);
        theMM->ReduceMoney(it.price);
        // The selection stays, but the button returns only when select shows it again.
        if (SceneObject* b = button(1, false)) b->setActive(false);
      }
    } else if (!owned(i) && countersPresent(false, false) && theMM->currentGold.get() >= it.price) {
      // Gold and ownership go to disk in the one save that ends the batch.
      theMM->ReduceMoney(it.price);
      // From here owned answers true for the item, so a second purchase is refused.
      engine().prefs().setInt(it.ownedKey, 1);
      if (it.lock)
        if (SceneObject* lock = (this->*it.lock).get()) lock->setActive(false);
      // The equip button does not appear yet; the item has to be selected again, when owned finds
      // the key.
      if (SceneObject* b = button(it.pair, false)) b->setActive(false);
    }
  }
  engine().prefs().save();
}

void EnvanterSecim::Secim() {
  const Item i = selected();
  if (i != kItemCount && owned(i)) {
    const ItemInfo& it = info(i);
    Prefs& prefs = engine().prefs();
    // The wolf has no rivals to clear, and nothing here sets its key back to 0.
    if (it.kind == K::Wolf) {
      prefs.setInt(kWolfKey, 1);
    } else {
      std::vector<const char*> group = groupOf(it.kind);
      // Exactly one key of the kind ends at 1: choosing shield 3 writes 1 to its key and 0 to the
      // six others, so the first match in CanManager is shield 3. The comparison is by text, not
      // by pointer.
      for (const char* key : group) prefs.setInt(key, std::string_view(key) == it.name ? 1 : 0);
    }
    if (SceneObject* b = button(it.pair, true)) b->setActive(false);
    prefs.save();
  }
  engine().prefs().save();
}

}  // namespace kalkan
