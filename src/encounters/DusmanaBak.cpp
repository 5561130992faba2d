/*
 * Picks the hero's current foe on request: both public calls go through `lock`, which differs only
 * in whether it turns the hero.
 */
#include "encounters/DusmanaBak.h"

#include "encounters/Nearest.h"
#include "platform/kit/PlayerCharacter.h"

namespace kalkan {

void DusmanaBak::describe(Describer<DusmanaBak>& d) {
  d.field("range", &DusmanaBak::range)
      .state("see", &DusmanaBak::see)
      .state("Dusman", &DusmanaBak::Dusman)
      .op("DusmanaBaksin", &DusmanaBak::DusmanaBaksin)
      .op("HorseEnemyHealthShow", &DusmanaBak::HorseEnemyHealthShow);
}

SceneObject* DusmanaBak::FindClosestEnemy() const { return nearestWithTag(engine(), "Enemy", object().position()); }

void DusmanaBak::lock(bool turn) {
  SceneObject* foe = FindClosestEnemy();
  if (!foe) return;
  if (PlayerCharacter* hero = object().component<PlayerCharacter>(); hero && hero->isDead()) return;
  const Vec3 here = object().position();
  const Vec3 there = foe->position();
  // With `range` 5, a foe at exactly 5.0 is locked; at 5.1 `see` goes false while `Dusman` keeps
  // its value.
  if (Distance(here, there) <= static_cast<float>(range)) {
    // Uses the hero's own height, so he turns without tilting.
    if (turn) object().lookAt({there.x, here.y, there.z});
    see = true;
    Dusman = foe;
  } else {
    see = false;
  }
}

}  // namespace kalkan
