/*
 * Adds colliders to the physics module on activation, removes them on deactivation or destruction,
 * and turns box, ball and capsule settings into world shapes. Each worldShape() call reads the
 * object's current transform and caches nothing. Sizes and scales are taken as absolute values, so
 * a mirrored object keeps a positive extent.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/physics/BoxShape.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/Physics.h"
#include "platform/physics/BallShape.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

namespace {
Vec3 absVec(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float comp(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
}  // namespace

void Collider::describe(Describer<Collider>& d) {
  d.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

Collider::~Collider() {
  if (physics_) physics_->remove(*this);
}

void Collider::onActivate() { engine().module<Physics>().add(*this); }

void Collider::onDeactivate() {
  if (physics_) physics_->remove(*this);
}

void Collider::reshaped() {
  if (physics_ && inWorld()) physics_->touch(*this);
}

RigidBody* Collider::body() const { return engine().module<Physics>().attachedBody(*this); }

void BoxShape::describe(Describer<BoxShape>& d) { d.field("size", &BoxShape::size); }

WorldShape BoxShape::worldShape() const {
  const SceneObject& o = object();
  Quat q = o.rotation();
  WorldShape s;
  s.kind = WorldShape::Box;
  s.a = o.toWorld(center);
  s.axis[0] = q * Vec3::right();
  s.axis[1] = q * Vec3::up();
  s.axis[2] = q * Vec3::forward();
  // A size of 3 along X under a scale of 2 gives a half extent of 3.
  s.half = scale(absVec(o.worldScale()), absVec(size)) * 0.5f;
  return s;
}

void BallShape::describe(Describer<BallShape>& d) { d.field("radius", &BallShape::radius); }

WorldShape BallShape::worldShape() const {
  const SceneObject& o = object();
  Vec3 sc = absVec(o.worldScale());
  WorldShape s;
  s.kind = WorldShape::Sphere;
  s.a = o.toWorld(center);
  // Both ends sit at the centre, as a sphere has no length.
  s.b = s.a;
  s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
  return s;
}

void CapsuleShape::describe(Describer<CapsuleShape>& d) {
  d.field("radius", &CapsuleShape::radius)
      .field("height", &CapsuleShape::height)
      .field("direction", &CapsuleShape::direction);
}

WorldShape CapsuleShape::worldShape() const {
  const SceneObject& o = object();
  // A direction outside 0 to 2 falls back to the Y axis.
  int axis = direction >= 0 && direction <= 2 ? direction : 1;
  Vec3 sc = absVec(o.worldScale());
  float along = comp(sc, axis);
  float across = std::max(comp(sc, (axis + 1) % 3), comp(sc, (axis + 2) % 3));
  Vec3 unit = axis == 0 ? Vec3::right() : axis == 1 ? Vec3::up() : Vec3::forward();
  WorldShape s;
  s.kind = WorldShape::Capsule;
  s.radius = std::fabs(radius) * across;
  // The caps are part of the height, so the radius comes off each half: height 2 and radius 0.5 at
  // scale 1 leave 0.5. Height 1 with radius 0.8 would give -0.3, so it is held at 0 and the
  // capsule becomes a sphere.
  float halfSegment = std::max(0.0f, std::fabs(height) * along * 0.5f - s.radius);
  Vec3 c = o.toWorld(center);
  Vec3 dir = o.rotation() * unit;
  s.a = c - dir * halfSegment;
  s.b = c + dir * halfSegment;
  return s;
}

}  // namespace kalkan
