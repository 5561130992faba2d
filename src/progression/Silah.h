#pragma once
#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class ItemManager;
class Prefs;

// Weapon handling in a level, on the on-screen weapon-switch button (beside the level's
// ArrowManager). Turns the sword, shield and bow chosen in the shop into kit item ids,
// hands those items to the hero's item manager and switches between sword and bow,
// showing the controls of the weapon in hand; the switch button's picture shows the
// weapon the next switch takes up, and the button rests for 2 s after each switch.
//
// Two flags belong to the type: Mount (the hero rides: no shield, the level's "Water"
// moves to the layer "Water" so the horse swims in it) and Swimmming (the hero or the
// horse swims: no weapon is taken up and no shield added). Both are cleared by every
// start, and when an engine is made or a scene applied.
class Silah : public Component {
 public:
  static bool Mount;      // the hero is riding
  static bool Swimmming;  // the hero or the horse is swimming

  static constexpr int kArrowItemId = 21;

  static void describe(Describer<Silah>& d);
  // Connects the kits' swimming hooks of an engine to the statics.
  static void installKitHooks(Engine& engine);

  // The kit item ids of the saved choice (after writing the default sword and shield).
  static int swordId(Prefs& prefs);
  static int shieldId(Prefs& prefs);
  static int bowId(const Prefs& prefs);
  // The selection key of a kit item id the keys hand over (sword 2's for 24), else null.
  static const char* keyOfId(int id);

  void onCreate() override;
  void onStart() override;

  void Started();
  void SilahEkle();
  void KilicEkle();
  void OkEkle();
  void KalkanEkle();
  void AddArrow();
  void SilahCikar();
  static void AllRemove(Engine& engine);
  static void AllAdd(Engine& engine);
  void KilicSec(float Time);
  void KilicSc();
  void SilahSec();
  void SilahSc(float Time);
  void KalkanSec();
  void OkSec();
  void Bin();
  void In();
  void BowActivate();
  void SilahDegistir();
  void BtnUse();

  bool swordInHand() const { return sword; }
  bool bowInHand() const { return bow; }
  int getKilicId() const { return KilicId; }
  int getKalkanId() const { return KalkanId; }
  int getYayId() const { return YayId; }

  Ref<SceneObject> Player;  // carries the item manager
  bool immediate = true;
  int indexOfArea = 0;
  int id = 0;
  int amount = 0;
  bool autoEquip = false;
  Ref<SceneObject> BowUi;
  Ref<SceneObject> SwordUi;
  Ref<SceneObject> ActionButton;
  bool BaslangictaEkle = false;
  Picture Swrd;  // on the switch button while the bow is in hand
  Picture BW;    // on the switch button while the sword is in hand
  Ref<SceneObject> Water;

 private:
  ItemManager* items() const;
  void findPlayer();
  void readIds(bool withBow);
  void takeUpSword(bool emptyFirst, bool bringShield);
  void showWeaponUi(bool swordUi);
  void setPicture(const Picture& p);
  void setWaterLayer(const char* layer);

  bool sword = false;
  bool bow = false;
  int KilicId = 0;
  int KalkanId = 0;
  int YayId = 0;
};

// Swaps the on-foot and horseback control panels around mounting; for 2 s after
// either neither panel shows.
class MountedStartEnd : public Component {
 public:
  static void describe(Describer<MountedStartEnd>& d);

  void Mounted();
  void UnMounted();
  void HorseOn();
  void HorseOff();
  void ThirdOn();
  void ThirdOff();

  Ref<SceneObject> ThirdUI;
  Ref<SceneObject> HorseUI;
};

}  // namespace kalkan
