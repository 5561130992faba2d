/*
 * Turns the health of the hero's locked foe into the width of a bar. onStart looks up the lock and
 * starts a repeating tick; each tick refreshes target from the lock's foe, derives
 * healthPercentage and applies it to canbar. The target and the fraction carry over from one tick
 * to the next.
 */
#include "encounters/EnemyCan.h"

#include "platform/scene/Engine.h"

namespace kalkan {

void EnemyCan::describe(Describer<EnemyCan>& d) {
  d.field("canbar", &EnemyCan::canbar, kRequired)
      .field("healthPercentage", &EnemyCan::healthPercentage)
      .state("target", &EnemyCan::target)
      .state("player", &EnemyCan::player)
      .field("Enemmi", &EnemyCan::Enemmi, kRequired)
      .op("EnemyHeal", &EnemyCan::EnemyHeal)
      .op("Takip", &EnemyCan::Takip);
}

void EnemyCan::onStart() {
  scheduleRepeating(&EnemyCan::EnemyHeal, 1.0f, 0.25f);
  player = engine().findFirst<DusmanaBak>();
  schedule(&EnemyCan::Takip, 0.1f);
}

// For a hero that appeared after the bar started.
void EnemyCan::Takip() { player = engine().findFirst<DusmanaBak>(); }

void EnemyCan::EnemyHeal() {
  SceneObject* root = Enemmi.tryGet();
  if (!root) return;
  DusmanaBak* lock = player.tryGet();
  if (!lock) {
    // A scene without the hero's lock: nothing to follow, so no bar.
    if (!warnedNoLock_) refuse("no DusmanaBak in the scene");
    warnedNoLock_ = true;
    root->setActive(false);
    target.reset();
    healthPercentage = 0;
  } else {
    root->setActive(target && lock->see);
    if (SceneObject* foe = lock->Dusman.tryGet()) {
      target = foe->component<HealthController>();
      // A foe without a HealthController keeps the last fraction, and the empty target then hides
      // the root on the next tick.
      if (HealthController* h = target.tryGet())
        healthPercentage = safeDiv(h->getCurrentHealth(), static_cast<float>(h->getMaxHealth()), healthPercentage);
      if (healthPercentage < 0) healthPercentage = 0;
    } else {
      healthPercentage = 0;
      target.reset();
    }
  }
  // Both branches end here, so losing the lock or the foe shrinks the fill to zero width; 30 of
  // 120 health gives 0.25.
  if (Image* bar = canbar.get()) bar->object().setLocalScale({healthPercentage, 1.0f, 1.0f});
}

}  // namespace kalkan
