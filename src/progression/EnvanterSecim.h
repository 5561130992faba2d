#pragma once
#include <array>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class ArrowManager;
class CanManager;
class MoneyManager;
class Prefs;

// The shop and equipment screen. Tapping an item makes it the item under selection and
// shows the buy button (not owned yet, or a consumable) or the equip button (owned) of
// the item's button pair; the other two pairs hide, so a button left over from an
// earlier tap can never act on the new item. Buying spends gold and records ownership
// in the saved progress; equipping writes the item's selection group, which the level's
// weapon handling, health bonuses and armour display read when they start.
//
// A purchase is one save: the new gold, the ownership key (or the new draught or arrow
// count) reach disk together, so a process killed mid-purchase keeps either the old
// gold and no item or the new gold and the item. Buying an item already owned and
// equipping one not owned are refused (each still saves).
class EnvanterSecim : public Component {
 public:
  // The keys it saves. The equipment carried: four selection groups, and the wolf, 1 once
  // chosen (nothing writes 0).
  static constexpr SavedFamily kSwordKeys{"Kilic", 1, 8};
  static constexpr SavedFamily kShieldKeys{"Kalkan", 1, 7};
  static constexpr SavedFamily kBowKeys{"Yay", 1, 3};
  static constexpr SavedFamily kArmourKeys{"Armor", 1, 3};
  static constexpr SavedKey kWolfKey{"Bozkurt"};
  // The equipment owned, 1 once bought. Bow 1 is owned through sword 1's key, armour 1
  // always.
  static constexpr SavedFamily kSwordsOwned{"Kilic", 1, 8, "Acik"};
  static constexpr SavedFamily kShieldsOwned{"Kalkan", 1, 7, "Acik"};
  static constexpr SavedFamily kBowsOwned{"Yay", 2, 3, "Acik"};
  static constexpr SavedFamily kArmoursOwned{"Armor", 2, 3, "Acik"};
  static constexpr SavedKey kWolfOwned{"BozkurtAcik"};

  // The items in the order of the selection flags.
  enum Item {
    kYay1, kYay2, kYay3,
    kKlc1, kKlc2, kKlc3, kKlc4, kKlc5, kKlc6, kKlc7, kKlc8,
    kArmr1, kArmr2, kArmr3,
    kKalkan1, kKalkan2, kKalkan3, kKalkan4, kKalkan5, kKalkan6, kKalkan7,
    kBozkurt, kSifa, kOk,
    kItemCount
  };
  enum class Kind { Sword, Armour, Shield, Bow, Wolf, Draught, Arrows };
  struct ItemInfo {
    Item item;
    Kind kind;
    const char* name;      // the selection key it writes, or the flag's name
    const char* ownedKey;  // null: always owned (armour 1) or a consumable
    int price;             // 0: not sold
    Ref<SceneObject> EnvanterSecim::*lock;  // null: no overlay
    int pair;              // 1, 2 or 3
  };
  static const std::array<ItemInfo, kItemCount>& items();
  static const ItemInfo& info(Item i) { return items()[static_cast<std::size_t>(i)]; }
  // The keys of the item's selection group (empty for the wolf and consumables).
  static std::vector<const char*> groupOf(Kind k);
  // The armour set the saved choice puts on (1 to 3): set 2 when its key is 1, else set 3
  // when its key is 1, else set 1.
  static int armourCarried(const Prefs& prefs);

  static void describe(Describer<EnvanterSecim>& d);

  void onStart() override;

  void Kilic1Sec() { select(kKlc1); }
  void Kilic2Sec() { select(kKlc2); }
  void Kilic3Sec() { select(kKlc3); }
  void Kilic4Sec() { select(kKlc4); }
  void Kilic5Sec() { select(kKlc5); }
  void Kilic6Sec() { select(kKlc6); }
  void Kilic7Sec() { select(kKlc7); }
  void Kilic8Sec() { select(kKlc8); }
  void Armor1Sec() { select(kArmr1); }
  void Armor2Sec() { select(kArmr2); }
  void Armor3Sec() { select(kArmr3); }
  void Kalkan1Sec() { select(kKalkan1); }
  void Kalkan2Sec() { select(kKalkan2); }
  void Kalkan3Sec() { select(kKalkan3); }
  void Kalkan4Sec() { select(kKalkan4); }
  void Kalkan5Sec() { select(kKalkan5); }
  void Kalkan6Sec() { select(kKalkan6); }
  void Kalkan7Sec() { select(kKalkan7); }
  void Yay1Sec() { select(kYay1); }
  void Yay2Sec() { select(kYay2); }
  void Yay3Sec() { select(kYay3); }
  void BozkurtSec() { select(kBozkurt); }
  void SifaSec() { select(kSifa); }
  void OkSec() { select(kOk); }
  void SetFalseAllBools();
  // "SatınAl" in scene data: buy the item under selection.
  void SatinAl();
  // Equip the item under selection.
  void Secim();

  // The item under selection; kItemCount when none.
  Item selected() const;
  // Whether the item counts as owned as the shop reads it now.
  bool owned(Item i) const;
  // The equip or the buy button of a pair (1 to 3); null when the scene left it out.
  SceneObject* button(int pair, bool equip) const;

  // Selection flags, in declared order.
  bool Yay1 = false, Yay2 = false, Yay3 = false;
  bool Klc1 = false, Klc2 = false, Klc3 = false, Klc4 = false, Klc5 = false, Klc6 = false, Klc7 = false,
       Klc8 = false;
  bool Armr1 = false, Armr2 = false, Armr3 = false;
  bool Kalkan1 = false, Kalkan2 = false, Kalkan3 = false, Kalkan4 = false, Kalkan5 = false, Kalkan6 = false,
       Kalkan7 = false;
  bool Bozkurt = false, Sifa = false, Ok = false;

  // Settings: lock overlays (the numbers are not item numbers; see items()).
  Ref<SceneObject> Kilit2, Kilit3, Kilit4, Kilit5, Kilit6, Kilit7, Kilit8, Kilit9, Kilit10, Kilit11, Kilit12,
      Kilit13, Kilit14, Kilit15, Kilit16;
  Ref<SceneObject> KilitYay, KilitKalkan6, KilitKalkan7;
  // The three pairs of equip and buy buttons.
  Ref<SceneObject> SecimButton, SatinAlButton;
  Ref<SceneObject> SecimButton2, SatinAlButton2;
  Ref<SceneObject> SecimButton3, SatinAlButton3;

  Ref<MoneyManager> theMM;
  Ref<CanManager> theCM;
  Ref<ArrowManager> theAM;

 private:
  void select(Item i);
  bool& flag(Item i);
  bool flag(Item i) const;
  void showPair(int pair, bool equip, bool buy);
  void showLocks();
  // Refusal with one diagnostic line: the counters are the scene's to provide.
  bool countersPresent(bool needDraughts, bool needArrows);
};

}  // namespace kalkan
