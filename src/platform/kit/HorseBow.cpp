/*
 * Shoots arrows for a mounted rider: shoot packs the settings here into a Bow, sends the arrow off
 * from this object along its forward direction, then raises onShot.
 */
#include "platform/kit/HorseBow.h"

#include "platform/anim/Animator.h"
#include "platform/kit/ArrowProjectile.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void HorseBow::describe(Describer<HorseBow>& d) {
  d.field("animator", &HorseBow::animator)
      .field("arrowSpeed", &HorseBow::arrowSpeed)
      .field("arrowRange", &HorseBow::arrowRange)
      .field("shootHeight", &HorseBow::shootHeight)
      .field("arrowTemplate", &HorseBow::arrowTemplate)
      .field("onShot", &HorseBow::onShot);
}

void HorseBow::onCreate() {
  if (!animator) animator = object().findBelow<Animator>(true);
}

void HorseBow::shoot(PlayerCharacter& rider, float damage) {
  // The rider goes in as shooter, so the blow comes from them, and this object as mount, so the
  // arrow passes through both.
  ArrowProjectile::shoot(engine(), {arrowSpeed, arrowRange, shootHeight, 0.8f, arrowTemplate}, object().position(),
                         object().forward(), damage, &rider.object(), &object());
  onShot.invoke();
}

}  // namespace kalkan
