/*
 * Joins the physics world when the component is activated, leaves it on deactivation or
 * destruction, and gathers the pushes code gives a body. Continuous pushes wait in pending_ for a
 * step, while the other two modes change velocity_ at once.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void RigidBody::describe(Describer<RigidBody>& d) {
  d.field("mass", &RigidBody::mass)
      .field("falls", &RigidBody::falls)
      .field("scripted", &RigidBody::scripted)
      .field("drag", &RigidBody::drag)
      .state("velocity", &RigidBody::velocity_);
}

RigidBody::~RigidBody() {
  if (physics_) physics_->remove(*this);
}

void RigidBody::onActivate() { engine().module<Physics>().add(*this); }

void RigidBody::onDeactivate() {
  if (physics_) physics_->remove(*this);
}

// Bad masses from data (zero, negative, NaN) act as the lightest sensible body rather
// than dividing by zero.
float RigidBody::invMass() const { return 1.0f / (std::isfinite(mass) ? std::max(mass, 1e-3f) : 1.0f); }

void RigidBody::setVelocity(const Vec3& v) {
  if (v.isFinite()) velocity_ = v;
}

// With mass 2, an Impulse of 10 adds 5 to the velocity and a SpeedChange of 10 adds 10.
void RigidBody::push(const Vec3& force, Push mode) {
  if (!force.isFinite()) return;
  switch (mode) {
    case Push::Continuous: pending_ += force * invMass(); break;
    case Push::Acceleration: pending_ += force; break;
    case Push::Impulse: velocity_ += force * invMass(); break;
    case Push::SpeedChange: velocity_ += force; break;
  }
  // Finite pushes can still overflow when summed; starting again from zero keeps infinity and NaN
  // out of later sums.
  if (!pending_.isFinite()) pending_ = {};
  if (!velocity_.isFinite()) velocity_ = {};
}

void RigidBody::moveTo(const Vec3& p) { object().setPosition(p); }

}  // namespace kalkan
