/*
 * Ties a body's time in the physics world to the component being enabled, and turns forces into
 * velocity changes. Continuous modes add to pending_, the others write velocity_ directly, and
 * non-finite vectors are ignored.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void Rigidbody::describe(Describer<Rigidbody>& d) {
  d.field("mass", &Rigidbody::mass)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("drag", &Rigidbody::drag)
      .state("velocity", &Rigidbody::velocity_);
}

Rigidbody::~Rigidbody() {
  if (physics_) physics_->remove(*this);
}

void Rigidbody::onEnable() { engine().physics().add(*this); }

void Rigidbody::onDisable() {
  if (physics_) physics_->remove(*this);
}

// Bad masses from data (zero, negative, NaN) act as the lightest sensible body rather
// than dividing by zero.
float Rigidbody::invMass() const { return 1.0f / (std::isfinite(mass) ? std::max(mass, 1e-3f) : 1.0f); }

void Rigidbody::setVelocity(const Vec3& v) {
  if (v.isFinite()) velocity_ = v;
}

// Only Force and Impulse depend on the mass: at mass 4, a Force of 8 adds 2 to pending_, where an
// Acceleration of 8 adds 8.
void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (!force.isFinite()) return;
  switch (mode) {
    case ForceMode::Force: pending_ += force * invMass(); break;
    case ForceMode::Acceleration: pending_ += force; break;
    case ForceMode::Impulse: velocity_ += force * invMass(); break;
    case ForceMode::VelocityChange: velocity_ += force; break;
  }
  // The sum may overflow even though each force was finite, and a NaN left here would spoil every
  // later addition.
  if (!pending_.isFinite()) pending_ = {};
  if (!velocity_.isFinite()) velocity_ = {};
}

void Rigidbody::movePosition(const Vec3& p) { object().setPosition(p); }

}  // namespace kalkan
