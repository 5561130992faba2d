#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The soft lock of the hero's melee aim, on the player character's object. Each call
// finds the nearest active "Enemy" and, when it is within `range` (inclusive), makes it
// the current foe; DusmanaBaksin also turns the hero to face it (on foot),
// HorseEnemyHealthShow does not (in the saddle). No enemy, or a dead hero: nothing
// changes. `Dusman` stays the last foe locked, also once it walks out of range.
class DusmanaBak : public Component {
 public:
  static void describe(Describer<DusmanaBak>& d);

  void onStart() override { see = false; }

  SceneObject* FindClosestEnemy() const;
  void DusmanaBaksin() { lock(true); }
  void HorseEnemyHealthShow() { lock(false); }
  static float Distance(const Vec3& a, const Vec3& b) { return (a - b).magnitude(); }

  int range = 5;
  bool see = false;
  Ref<SceneObject> Dusman;

 private:
  void lock(bool turn);
};

}  // namespace kalkan
