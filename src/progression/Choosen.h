#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The hero stage of the menu: browse the three heroes (Velkor, Harvek, Korsel) with the
// arrow buttons, show the browsed hero's model and caption, and store the shown hero
// with the select button. Korsel can be browsed at any time but chosen only once
// level 20 is unlocked; until then its lock shows and the select button hides. At start the
// stored hero shows (Velkor when none is stored) with the bow model of the stored bow.
// Browsing never writes; only Secim does.
//
// A level can carry it too, on the hero with the three models as children, so the hero
// chosen on the stage is the one who plays.
class Choosen : public Component {
 public:
  // The hero chosen, a selection group written by Secim.
  static constexpr SavedKey kVelkorKey{"Velkor"};
  static constexpr SavedKey kHarvekKey{"Harvek"};
  static constexpr SavedKey kKorselKey{"Korsel"};

  static void describe(Describer<Choosen>& d);
  void onStart() override;

  void ButtonSag();
  void ButtonSol();
  void VelkorSec();
  void HarvekSec();
  void KorselSec();
  void Secim();
  void GoScene();

  // Browse flags: which hero shows now.
  bool Velkor = false;
  bool Harvek = false;
  bool Korsel = false;

  Ref<SceneObject> SecimButton;
  Ref<SceneObject> Velkors;
  Ref<SceneObject> Harveks;
  Ref<SceneObject> Korsels;
  std::string loadLevel;
  Ref<SceneObject> Yay1;
  Ref<SceneObject> Yay2;
  Ref<SceneObject> VelkorText;
  Ref<SceneObject> HarvekText;
  Ref<SceneObject> KorselText;
  Ref<SceneObject> KorselKilit;

 private:
  enum Hero { kVelkor, kHarvek, kKorsel };
  void show(Hero h);
  void showByIndex(int i);
  int shown() const;
};

}  // namespace kalkan
