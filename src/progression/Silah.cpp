/*
 * Turns the saved equipment choice into kit item ids, then adds, equips and swaps those items on
 * the hero. Ids are read when the component is created and again at start; items must be added
 * before they are equipped, because equipping looks them up in the item manager by id. Nearly all
 * timing goes through schedule, so the methods test the sword, bow and swimming flags again when
 * they run. The kits' water hooks write the same static flags that these methods read.
 */
#include "progression/Silah.h"

#include "platform/anim/Animator.h"
#include "platform/kit/BowControl.h"
#include "platform/kit/HorseBow.h"
#include "platform/kit/HorseDamageable.h"
#include "platform/kit/ItemManager.h"
#include "platform/kit/SwimmingAction.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "flow/Progress.h"
#include "progression/ArrowManager.h"
#include "progression/EnvanterSecim.h"

namespace kalkan {

bool Silah::Mount = false;
bool Silah::Swimmming = false;

namespace {
constexpr int kWeapon = ItemManager::kWeaponArea;
constexpr int kShield = ItemManager::kShieldArea;

using E = EnvanterSecim;

// A shop piece and the kit item id it hands over; its selection key is the shop's.
struct KeyId {
  E::Item item;
  int id;
  const char* key() const { return E::info(item).name; }
};
// Order matters: chosenId takes the first entry as the default and lets later ones win. The ids do
// not run on with the item numbers (sword 5 is 27, sword 6 is 4), so they are listed and not
// computed.
constexpr KeyId kSwords[] = {{E::kKlc1, 23}, {E::kKlc2, 24}, {E::kKlc3, 25}, {E::kKlc4, 26},
                             {E::kKlc5, 27}, {E::kKlc6, 4},  {E::kKlc7, 5},  {E::kKlc8, 6}};
constexpr KeyId kShields[] = {{E::kKalkan1, 29}, {E::kKalkan2, 30}, {E::kKalkan3, 31}, {E::kKalkan4, 32},
                              {E::kKalkan5, 33}, {E::kKalkan6, 2},  {E::kKalkan7, 3}};
// bowId reads this table by position; bow 1 is its fallback and needs no key set, so nothing is
// written for bows.
constexpr KeyId kBows[] = {{E::kYay1, 20}, {E::kYay2, 0}, {E::kYay3, 1}};

// The group's first key becomes 1 when none of the others is (written, not saved); then
// every key at 1 overwrites the id, so the last one wins.
template <std::size_t N>
int chosenId(Prefs& prefs, const KeyId (&group)[N]) {
  bool other = false;
  for (std::size_t i = 1; i < N; ++i) other = other || isFlagSet(prefs, group[i].key());
  // With no key set, sword 1's key is written and the loop below yields 23. With the keys of
  // swords 3 and 5 set, the default is left alone and id goes from 25 to 27.
  if (!other) prefs.setInt(group[0].key(), 1);
  int id = 0;
  for (const KeyId& k : group)
    if (isFlagSet(prefs, k.key())) id = k.id;
  return id;
}

void resetAnimator(Animator* a) {
  if (!a) return;
  a->setEnabled(false);
  a->setEnabled(true);
  a->rebind();
}
}  // namespace

int Silah::swordId(Prefs& prefs) { return chosenId(prefs, kSwords); }
int Silah::shieldId(Prefs& prefs) { return chosenId(prefs, kShields); }
int Silah::bowId(const Prefs& prefs) {
  // Bow 3 first: with both keys at 1, bow 3 is carried.
  if (isFlagSet(prefs, kBows[2].key())) return kBows[2].id;
  if (isFlagSet(prefs, kBows[1].key())) return kBows[1].id;
  return kBows[0].id;
}

// No id occurs in two tables, so the search order does not affect the answer. Id 0 is a real item,
// bow 2, so only null means not found.
const char* Silah::keyOfId(int id) {
  for (const KeyId& k : kSwords)
    if (k.id == id) return k.key();
  for (const KeyId& k : kShields)
    if (k.id == id) return k.key();
  for (const KeyId& k : kBows)
    if (k.id == id) return k.key();
  return nullptr;
}

void Silah::describe(Describer<Silah>& d) {
  d.field("Player", &Silah::Player)
      .field("immediate", &Silah::immediate)
      .field("indexOfArea", &Silah::indexOfArea)
      .state("id", &Silah::id)
      .field("amount", &Silah::amount)
      .state("autoEquip", &Silah::autoEquip)
      .state("sword", &Silah::sword)
      .state("bow", &Silah::bow)
      .field("BowUi", &Silah::BowUi)
      .field("SwordUi", &Silah::SwordUi)
      .field("ActionButton", &Silah::ActionButton)
      .staticField("Mount", &Silah::Mount)
      .staticField("Swimmming", &Silah::Swimmming)
      .field("BaslangictaEkle", &Silah::BaslangictaEkle)
      .field("Swrd", &Silah::Swrd)
      .field("BW", &Silah::BW)
      .state("KilicId", &Silah::KilicId)
      .state("KalkanId", &Silah::KalkanId)
      .state("YayId", &Silah::YayId)
      .state("Water", &Silah::Water)
      .op("Started", &Silah::Started)
      .op("SilahEkle", &Silah::SilahEkle)
      .op("KilicEkle", &Silah::KilicEkle)
      .op("OkEkle", &Silah::OkEkle)
      .op("KalkanEkle", &Silah::KalkanEkle)
      .op("AddArrow", &Silah::AddArrow)
      .op("SilahCikar", &Silah::SilahCikar)
      .op("KilicSec", &Silah::KilicSec)
      .op("KilicSc", &Silah::KilicSc)
      .op("SilahSec", &Silah::SilahSec)
      .op("SilahSc", &Silah::SilahSc)
      .op("KalkanSec", &Silah::KalkanSec)
      .op("OkSec", &Silah::OkSec)
      .op("Bin", &Silah::Bin)
      .op("In", &Silah::In)
      .op("BowActivate", &Silah::BowActivate)
      .op("SilahDegistir", &Silah::SilahDegistir)
      .op("BtnUse", &Silah::BtnUse);
}

void Silah::installKitHooks(Engine& engine) {
  SwimmingAction::Hooks& swim = SwimmingAction::hooks(engine);
  swim.enterWater = [](SwimmingAction& s) {
    // On foot the hero's hands are emptied on entering the water; a rider keeps what he holds.
    if (!Mount) {
      AllRemove(s.engine());
      if (auto* am = dynamic_cast<ArrowManager*>(s.theAM.get())) am->AimFalser();
    }
    Swimmming = true;
  };
  swim.exitWater = [](SwimmingAction& s) {
    // AllAdd only schedules the sword, so by the time it is taken up the swimming flag below is
    // already cleared and takeUpSword does not refuse.
    if (!Mount) AllAdd(s.engine());
    Swimmming = false;
  };
  swim.canDive = [](SwimmingAction&) { return !Mount; };
  HorseDamageable::Hooks& horse = HorseDamageable::hooks(engine);
  // The horse's hooks change the flag alone and leave the equipment as it is.
  horse.swimEnter = [](HorseDamageable&) { Swimmming = true; };
  horse.swimExit = [](HorseDamageable&) { Swimmming = false; };
}

ItemManager* Silah::items() const {
  SceneObject* p = Player.tryGet();
  return p ? p->component<ItemManager>() : nullptr;
}

// The hero is whichever object carries the first item manager found; with none, Player becomes
// null and the item methods do nothing.
void Silah::findPlayer() {
  ItemManager* im = engine().findFirst<ItemManager>();
  Player = im ? &im->object() : nullptr;
}

void Silah::readIds(bool withBow) {
  Prefs& prefs = engine().prefs();
  KilicId = swordId(prefs);
  KalkanId = shieldId(prefs);
  if (withBow) YayId = bowId(prefs);
}

void Silah::onCreate() {
  installKitHooks(engine());
  schedule(&Silah::BtnUse, 2.5f);
  findPlayer();
  readIds(true);
  Water = engine().findActive("Water");
  // onStart schedules the same call with a shorter delay. Whichever runs second finds the sword in
  // hand and returns at takeUpSword's guard, unless it was put away in between.
  if (BaslangictaEkle) schedule(&Silah::SilahSec, 0.7f);
}

void Silah::onStart() {
  // The bow id stays as onCreate read it.
  readIds(false);
  Swimmming = false;
  Mount = false;
  findPlayer();
  autoEquip = false;
  sword = false;
  changed();
  if (BaslangictaEkle) schedule(&Silah::SilahSec, 0.1f);
}

void Silah::Started() {
  findPlayer();
  autoEquip = false;
  // The three items are added 0.1 s apart and the sword is taken up only after the last, at 0.5 s,
  // since equipping needs them in the item manager. The shield follows another 0.5 s later, at 1.0
  // s.
  schedule(&Silah::OkEkle, 0.2f);
  schedule(&Silah::KilicEkle, 0.3f);
  schedule(&Silah::KalkanEkle, 0.4f);
  schedule(&Silah::SilahSec, 0.5f);
}

// The members id, amount and autoEquip serve as its arguments: the methods below set id first, and
// a direct call uses whatever was left there.
void Silah::SilahEkle() {
  if (ItemManager* im = items()) im->addItem(id, amount, autoEquip);
}

void Silah::KilicEkle() {
  id = KilicId;
  SilahEkle();
}

void Silah::OkEkle() {
  id = YayId;
  SilahEkle();
}

void Silah::KalkanEkle() {
  id = KalkanId;
  if (!Swimmming) SilahEkle();
}

void Silah::AddArrow() {
  id = kArrowItemId;
  amount = 50;
  SilahEkle();
}

void Silah::SilahCikar() {
  if (ItemManager* im = items()) im->unequip(kWeapon);
}

void Silah::AllRemove(Engine& engine) {
  if (ItemManager* im = engine.findFirst<ItemManager>()) {
    im->unequip(kWeapon);
    im->unequip(kShield);
  }
}

void Silah::AllAdd(Engine& engine) {
  if (Silah* s = engine.findFirst<Silah>()) {
    // AllRemove empties the hands without touching this flag. Left true, it would make the
    // scheduled SilahSec return at once and the hero would stay unarmed.
    s->sword = false;
    s->changed();
    s->schedule(&Silah::SilahSec, 0.15f);
  }
}

void Silah::showWeaponUi(bool swordUi) {
  if (SceneObject* s = SwordUi.get()) s->setActive(swordUi);
  if (SceneObject* b = BowUi.get()) b->setActive(!swordUi);
}

void Silah::setPicture(const Picture& p) {
  if (Image* img = component<Image>()) img->setSprite(p);
}

// Shared by SilahSec, which empties the weapon area first and brings the shield, and KilicSc,
// which does neither. The sword and bow flags are never both true, though both can be false, for
// example before the first weapon is taken up.
void Silah::takeUpSword(bool emptyFirst, bool bringShield) {
  if (sword || Swimmming) return;
  sword = true;
  changed();
  bow = false;
  if (emptyFirst) SilahCikar();
  if (ItemManager* im = items()) im->equipItem(im->findItem(KilicId), kWeapon, true);
  if (bringShield && !Mount && !Swimmming) schedule(&Silah::KalkanSec, 0.5f);
  showWeaponUi(true);
  setPicture(BW);
}

void Silah::SilahSec() { takeUpSword(true, true); }
void Silah::KilicSc() { takeUpSword(false, false); }
void Silah::KilicSec(float Time) { schedule(&Silah::KilicSc, Time); }
void Silah::SilahSc(float Time) { schedule(&Silah::SilahSec, Time); }

void Silah::KalkanSec() {
  // This runs half a second after the sword is taken up; if the bow has replaced it by then, the
  // shield stays away.
  if (!sword) return;
  if (ItemManager* im = items()) {
    im->unequip(kShield);
    im->equipItem(im->findItem(KalkanId), kShield, true);
  }
}

void Silah::OkSec() {
  if (bow || Swimmming) return;
  sword = false;
  changed();
  bow = true;
  if (ItemManager* im = items()) {
    // The sword leaves the weapon area before the bow goes into the same one.
    im->unequip(kWeapon);
    im->equipItem(im->findItem(YayId), kWeapon, true);
  }
  showWeaponUi(false);
  setPicture(Swrd);
  if (ArrowManager* am = component<ArrowManager>()) am->AimFalse();
}

void Silah::SilahDegistir() {
  if (Swimmming) return;
  // With neither weapon in hand this takes the other branch, so the first switch brings the sword.
  if (sword) {
    OkSec();
    setPicture(Swrd);
  } else {
    SilahSec();
    setPicture(BW);
  }
  // BtnUse gives the button back; it is also scheduled from onCreate, 2.5 s in.
  if (Button* b = component<Button>()) b->setInteractable(false);
  schedule(&Silah::BtnUse, 2.0f);
}

void Silah::BtnUse() {
  if (Button* b = component<Button>()) b->setInteractable(true);
}

void Silah::setWaterLayer(const char* layer) {
  // Water is looked up by name once, in onCreate; a level without it skips the layer change.
  if (SceneObject* w = Water.get()) w->setLayer(layerIndex(layer));
}

void Silah::Bin() {
  Mount = true;
  // Mounting in the water arms the rider here directly, because takeUpSword refuses while the
  // swimming flag is set.
  if (Swimmming) {
    sword = true;
    changed();
    bow = false;
    if (ItemManager* im = items()) im->equipItem(im->findItem(KilicId), kWeapon, false);
    showWeaponUi(true);
  }
  setWaterLayer("Water");
  if (ItemManager* im = items()) im->unequip(kShield);
  if (SceneObject* a = ActionButton.get()) a->setActive(true);
}

void Silah::In() {
  Mount = false;
  setWaterLayer("Triggers");
  BowActivate();
}

// Resets the animators of both the on-foot and the horseback bow; one that is absent from the
// scene is skipped.
void Silah::BowActivate() {
  if (BowControl* b = engine().findFirst<BowControl>()) resetAnimator(b->getAnimator());
  if (HorseBow* h = engine().findFirst<HorseBow>()) resetAnimator(h->getAnimator());
}

void MountedStartEnd::describe(Describer<MountedStartEnd>& d) {
  d.field("ThirdUI", &MountedStartEnd::ThirdUI)
      .field("HorseUI", &MountedStartEnd::HorseUI)
      .op("Mounted", &MountedStartEnd::Mounted)
      .op("UnMounted", &MountedStartEnd::UnMounted)
      .op("HorseOn", &MountedStartEnd::HorseOn)
      .op("HorseOff", &MountedStartEnd::HorseOff)
      .op("ThirdOn", &MountedStartEnd::ThirdOn)
      .op("ThirdOff", &MountedStartEnd::ThirdOff);
}

void MountedStartEnd::Mounted() {
  ThirdOff();
  schedule(&MountedStartEnd::HorseOn, 2.0f);
}

void MountedStartEnd::UnMounted() {
  HorseOff();
  schedule(&MountedStartEnd::ThirdOn, 2.0f);
}

// This and the three setters below skip a panel that is not set, so they can also be called on
// their own.
void MountedStartEnd::HorseOn() {
  if (SceneObject* h = HorseUI.get()) h->setActive(true);
}
void MountedStartEnd::HorseOff() {
  if (SceneObject* h = HorseUI.get()) h->setActive(false);
}
void MountedStartEnd::ThirdOn() {
  if (SceneObject* t = ThirdUI.get()) t->setActive(true);
}
void MountedStartEnd::ThirdOff() {
  if (SceneObject* t = ThirdUI.get()) t->setActive(false);
}

}  // namespace kalkan
