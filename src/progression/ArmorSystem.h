#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// Shows one of three armour sets (an upper and a lower piece each) on a hero model: the
// chosen set (EnvanterSecim::armourCarried: 2, then 3, else 1) when it is created and on
// SetDefaultArmor, or a previewed set. Previews change nothing stored. Absent pieces are
// skipped.
class ArmorSystem : public Component {
 public:
  static void describe(Describer<ArmorSystem>& d);
  void onCreate() override { SetDefaultArmor(); }

  void SetDefaultArmor();
  void ShowArmor1() { show(1); }
  void ShowArmor2() { show(2); }
  void ShowArmor3() { show(3); }

  Ref<SceneObject> Armor1_Upper, Armor1_Lower;
  Ref<SceneObject> Armor2_Upper, Armor2_Lower;
  Ref<SceneObject> Armor3_Upper, Armor3_Lower;

 private:
  void show(int set);
};

}  // namespace kalkan
