#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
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

void Collider::onEnable() { engine().module<Physics>().add(*this); }

void Collider::onDisable() {
  if (physics_) physics_->remove(*this);
}

RigidBody* Collider::body() const { return engine().module<Physics>().attachedBody(*this); }

void BoxCollider::describe(Describer<BoxCollider>& d) { d.field("size", &BoxCollider::size); }

WorldShape BoxCollider::worldShape() const {
  const SceneObject& o = object();
  Quat q = o.rotation();
  WorldShape s;
  s.kind = WorldShape::Box;
  s.a = o.transformPoint(center);
  s.axis[0] = q * Vec3::right();
  s.axis[1] = q * Vec3::up();
  s.axis[2] = q * Vec3::forward();
  s.half = scale(absVec(o.lossyScale()), absVec(size)) * 0.5f;
  return s;
}

void SphereCollider::describe(Describer<SphereCollider>& d) { d.field("radius", &SphereCollider::radius); }

WorldShape SphereCollider::worldShape() const {
  const SceneObject& o = object();
  Vec3 sc = absVec(o.lossyScale());
  WorldShape s;
  s.kind = WorldShape::Sphere;
  s.a = o.transformPoint(center);
  s.b = s.a;
  s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
  return s;
}

void CapsuleCollider::describe(Describer<CapsuleCollider>& d) {
  d.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

WorldShape CapsuleCollider::worldShape() const {
  const SceneObject& o = object();
  int axis = direction >= 0 && direction <= 2 ? direction : 1;
  Vec3 sc = absVec(o.lossyScale());
  float along = comp(sc, axis);
  float across = std::max(comp(sc, (axis + 1) % 3), comp(sc, (axis + 2) % 3));
  Vec3 unit = axis == 0 ? Vec3::right() : axis == 1 ? Vec3::up() : Vec3::forward();
  WorldShape s;
  s.kind = WorldShape::Capsule;
  s.radius = std::fabs(radius) * across;
  float halfSegment = std::max(0.0f, std::fabs(height) * along * 0.5f - s.radius);
  Vec3 c = o.transformPoint(center);
  Vec3 dir = o.rotation() * unit;
  s.a = c - dir * halfSegment;
  s.b = c + dir * halfSegment;
  return s;
}

}  // namespace kalkan
