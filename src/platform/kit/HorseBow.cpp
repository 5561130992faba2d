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
  if (!animator) animator = object().getComponentInChildren<Animator>(true);
}

void HorseBow::shoot(PlayerCharacter& rider, float damage) {
  Vec3 fwd = object().forward();
  ArrowProjectile::Shot shot;
  shot.origin = object().position() + Vec3{0, shootHeight, 0} + fwd * 0.8f;
  shot.direction = fwd;
  shot.speed = arrowSpeed;
  shot.range = arrowRange;
  shot.damage = damage;
  shot.shooter = &rider.object();
  shot.mount = &object();
  shot.look = &arrowTemplate;
  ArrowProjectile::launch(engine(), shot);
  onShot.invoke();
}

}  // namespace kalkan
