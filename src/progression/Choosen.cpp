/*
 * Shows one of three heroes at a time and stores the shown one on request. The three hero methods
 * and both arrow buttons end in show, which switches models, captions, lock and select button and
 * records the result in the browse flags. shown reads those flags back as an index, and that index
 * drives both the arrows and the key Secim writes, so Hero and kHeroKeys must keep the same order.
 */
#include "progression/Choosen.h"

#include <array>

#include "flow/Progress.h"
#include "platform/scene/Engine.h"
#include "platform/load/SceneLoader.h"
#include "progression/EnvanterSecim.h"

namespace kalkan {

namespace {

// In the order of Choosen::Hero.
constexpr std::array<SavedKey, 3> kHeroKeys = {Choosen::kVelkorKey, Choosen::kHarvekKey, Choosen::kKorselKey};
// The third hero opens with the unlock key of this level, which CanBari writes when level 19 is
// completed.
constexpr int kThirdHeroLevel = 20;

void setActive(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}

}  // namespace

void Choosen::describe(Describer<Choosen>& d) {
  d.saves(kVelkorKey)
      .saves(kHarvekKey)
      .saves(kKorselKey)
      .state("Velkor", &Choosen::Velkor)
      .state("Harvek", &Choosen::Harvek)
      .state("Korsel", &Choosen::Korsel)
      .field("SecimButton", &Choosen::SecimButton, kRequired)
      .field("Velkors", &Choosen::Velkors, kRequired)
      .field("Harveks", &Choosen::Harveks, kRequired)
      .field("Korsels", &Choosen::Korsels, kRequired)
      .field("loadLevel", &Choosen::loadLevel)
      .field("Yay1", &Choosen::Yay1)
      .field("Yay2", &Choosen::Yay2)
      .field("VelkorText", &Choosen::VelkorText)
      .field("HarvekText", &Choosen::HarvekText)
      .field("KorselText", &Choosen::KorselText)
      .field("KorselKilit", &Choosen::KorselKilit, kRequired)
      .op("ButtonSag", &Choosen::ButtonSag)
      .op("ButtonSol", &Choosen::ButtonSol)
      .op("VelkorSec", &Choosen::VelkorSec)
      .op("HarvekSec", &Choosen::HarvekSec)
      .op("KorselSec", &Choosen::KorselSec)
      .op("Secim", &Choosen::Secim)
      .op("GoScene", &Choosen::GoScene);
}

void Choosen::onStart() {
  const Prefs& prefs = engine().prefs();
  // This comes before the select button is hidden, because show may turn it back on.
  if (isFlagSet(prefs, kHarvekKey)) HarvekSec();
  else if (isFlagSet(prefs, kKorselKey)) KorselSec();
  else VelkorSec();
  // The hero shown is the one already chosen.
  setActive(SecimButton, false);
  // Bow 2 also needs its model to be set; in the other cases, bow 3 included, Yay1 is shown.
  const bool bow2 = isFlagSet(prefs, EnvanterSecim::kBowKeys.key(2)) && Yay2;
  setActive(Yay2, bow2);
  setActive(Yay1, !bow2);
}

void Choosen::show(Hero h) {
  setActive(Velkors, h == kVelkor);
  setActive(Harveks, h == kHarvek);
  setActive(Korsels, h == kKorsel);
  setActive(VelkorText, h == kVelkor);
  setActive(HarvekText, h == kHarvek);
  setActive(KorselText, h == kKorsel);
  Velkor = h == kVelkor;
  Harvek = h == kHarvek;
  Korsel = h == kKorsel;
  if (h != kKorsel) {
    // The lock belongs to the third hero: left up, it would cover the select button.
    setActive(KorselKilit, false);
    setActive(SecimButton, true);
    return;
  }
  const bool open = isFlagSet(engine().prefs(), levelKey(kThirdHeroLevel));
  setActive(KorselKilit, !open);
  setActive(SecimButton, open);
}

void Choosen::VelkorSec() { show(kVelkor); }
void Choosen::HarvekSec() { show(kHarvek); }
void Choosen::KorselSec() { show(kKorsel); }

// -1 means no flag is set, as before onStart; the arrows and Secim then do nothing.
int Choosen::shown() const { return Velkor ? kVelkor : Harvek ? kHarvek : Korsel ? kKorsel : -1; }

// Adding 3 keeps the remainder from going negative: left of the first hero is (-1 + 3) % 3 = 2,
// and right of the last is (3 + 3) % 3 = 0.
void Choosen::showByIndex(int i) { show(static_cast<Hero>((i + 3) % 3)); }

void Choosen::ButtonSag() {
  if (int i = shown(); i >= 0) showByIndex(i + 1);
}

void Choosen::ButtonSol() {
  if (int i = shown(); i >= 0) showByIndex(i - 1);
}

void Choosen::Secim() {
  const int i = shown();
  if (i < 0) return;
  writeSelection(engine().prefs(), {kHeroKeys[0], kHeroKeys[1], kHeroKeys[2]}, kHeroKeys[static_cast<std::size_t>(i)]);
  // The shown hero is now the stored one, so the button stays hidden until show runs again.
  setActive(SecimButton, false);
}

void Choosen::GoScene() { engine().module<SceneLoader>().loadScene(loadLevel); }

}  // namespace kalkan
