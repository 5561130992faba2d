/*
 * Launches arrows and flies them by ray cast. shoot turns a bow's settings into a Shot, launch
 * builds the object and copies the Shot into its component, and onUpdate carries it forward one
 * stretch per frame until a hit or the end of its range. flown_ adds up the distance covered.
 */
#include "platform/kit/ArrowProjectile.h"

#include "platform/kit/HealthController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/BallShape.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void ArrowProjectile::describe(Describer<ArrowProjectile>& d) {
  d.field("direction", &ArrowProjectile::direction)
      .field("speed", &ArrowProjectile::speed)
      .field("range", &ArrowProjectile::range)
      .field("damage", &ArrowProjectile::damage)
      .state("flown", &ArrowProjectile::flown_);
}

ArrowProjectile* ArrowProjectile::shoot(Engine& engine, const Bow& bow, Vec3 position, Vec3 forward, float damage,
                                        SceneObject* shooter, SceneObject* mount) {
  Shot shot;
  shot.origin = position + Vec3{0, bow.height, 0} + forward * bow.ahead;
  shot.direction = forward;
  shot.speed = bow.speed;
  shot.range = bow.range;
  shot.damage = damage;
  shot.shooter = shooter;
  shot.mount = mount;
  shot.look = &bow.look;
  return launch(engine, shot);
}

ArrowProjectile* ArrowProjectile::launch(Engine& engine, const Shot& shot) {
  Vec3 dir = shot.direction.normalized();
  if (dir.sqrMagnitude() == 0.0f || !shot.origin.isFinite()) return nullptr;
  SceneObject* o = nullptr;
  if (shot.look && !shot.look->empty())
    o = engine.spawn(*shot.look, shot.origin, Quat::lookRotation(dir));
  if (!o) {
    o = engine.createObject("Arrow");
    o->setPosition(shot.origin);
    o->setRotation(Quat::lookRotation(dir));
  }
  o->setTag("Arrow");
  auto* a = o->addComponent<ArrowProjectile>();
  a->direction = dir;
  // The fallbacks for speed and range repeat Shot's own defaults.
  a->speed = finiteOr(shot.speed, 40.0f);
  a->range = finiteOr(shot.range, 60.0f);
  a->damage = finiteOr(shot.damage);
  a->shooter = shot.shooter;
  a->mount = shot.mount;
  // A template that brings its own collider keeps it; only an arrow without one gets the small
  // trigger ball.
  if (!o->component<Collider>()) {
    auto* s = o->addComponent<BallShape>();
    s->radius = 0.1f;
    s->isTrigger = true;
  }
  return a;
}

// Walks up the parents, so a collider on a child object of the shooter or the mount counts as
// theirs, and the arrow's own colliders are passed over as well.
bool ArrowProjectile::ignored(const SceneObject* o) const {
  for (; o; o = o->parent())
    if (o == &object() || (shooter && o == shooter.tryGet()) || (mount && o == mount.tryGet())) return true;
  return false;
}

void ArrowProjectile::onUpdate() {
  if (done_) return;
  Vec3 dir = direction.normalized();
  float step = finiteOr(speed) * deltaTime();
  if (dir.sqrMagnitude() == 0.0f || step <= 0.0f) return;
  // Cuts the last stretch to what is left of the range: with range 60 and 59.5 flown, a step of
  // 0.8 becomes 0.5.
  if (flown_ + step > range) step = range - flown_;
  Physics& physics = engine().module<Physics>();
  Vec3 from = object().position();
  float left = step;
  // Skips the shooter's own colliders by casting again from just past them.
  for (int tries = 0; tries < 4 && left > 0.0f; ++tries) {
    RayHit hit;
    if (!physics.castRay(from, dir, left, hit)) break;
    SceneObject* target = hit.object.tryGet();
    if (target && ignored(target)) {
      // The extra 0.01 starts the next cast beyond the surface just met. The same length comes off
      // `left`, so the casts together stay within this frame's stretch.
      float skip = hit.distance + 0.01f;
      from = from + dir * skip;
      left -= skip;
      continue;
    }
    object().setPosition(hit.point);
    if (target)
      if (auto* h = target->findAbove<HealthController>()) h->takeHit(damage, shooter.tryGet());
    // Keeps onUpdate idle should it run again before the object is gone, so one arrow deals one
    // blow.
    done_ = true;
    engine().destroy(&object());
    return;
  }
  flown_ += step;
  object().setPosition(object().position() + dir * step);
  // The margin ends the flight even when the added steps round to slightly less than range.
  if (flown_ >= range - 1e-4f) {
    done_ = true;
    engine().destroy(&object());
  }
}

}  // namespace kalkan
