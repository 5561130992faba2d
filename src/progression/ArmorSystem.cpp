/*
 * Switches the pieces of three armour sets on and off so that one set shows. Both the stored
 * choice and the previews end in show(), which sets each present piece either way, so no earlier
 * state needs to be undone.
 */
#include "progression/ArmorSystem.h"

#include "flow/Progress.h"
#include "platform/scene/Engine.h"
#include "progression/EnvanterSecim.h"

namespace kalkan {

void ArmorSystem::describe(Describer<ArmorSystem>& d) {
  d.field("Armor1_Upper", &ArmorSystem::Armor1_Upper)
      .field("Armor1_Lower", &ArmorSystem::Armor1_Lower)
      .field("Armor2_Upper", &ArmorSystem::Armor2_Upper)
      .field("Armor2_Lower", &ArmorSystem::Armor2_Lower)
      .field("Armor3_Upper", &ArmorSystem::Armor3_Upper)
      .field("Armor3_Lower", &ArmorSystem::Armor3_Lower)
      .op("SetDefaultArmor", &ArmorSystem::SetDefaultArmor)
      .op("ShowArmor1", &ArmorSystem::ShowArmor1)
      .op("ShowArmor2", &ArmorSystem::ShowArmor2)
      .op("ShowArmor3", &ArmorSystem::ShowArmor3);
}

void ArmorSystem::SetDefaultArmor() {
  // With both keys at 1, set 2 shows.
  show(EnvanterSecim::armourCarried(engine().prefs()));
}

void ArmorSystem::show(int set) {
  const Ref<SceneObject>* pieces[3][2] = {
      {&Armor1_Upper, &Armor1_Lower}, {&Armor2_Upper, &Armor2_Lower}, {&Armor3_Upper, &Armor3_Lower}};
  // Sets are numbered from 1 and the array from 0: set 2 turns on the pair at index 1 and hides
  // the others. A number outside 1 to 3 would hide them all.
  for (int n = 0; n < 3; ++n)
    for (const Ref<SceneObject>* piece : pieces[n])
      if (SceneObject* o = piece->get()) o->setActive(n + 1 == set);
}

}  // namespace kalkan
