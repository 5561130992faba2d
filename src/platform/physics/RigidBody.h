#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kalkan {

template <class T>
class Describer;
class Physics;

enum class Push {
  Continuous,      // continuous: applied over the next step, divided by the mass
  Acceleration,    // continuous, ignoring the mass
  Impulse,         // at once, divided by the mass
  SpeedChange,     // at once, ignoring the mass
};

// Moves its object under gravity and forces at every physics step and is pushed out of
// solid colliders it sinks into. No rotation dynamics. Colliders on the object and its
// children belong to it.
class RigidBody : public Component {
 public:
  float mass = 1.0f;
  bool falls = true;
  // Moved only by code; not integrated, not pushed out, but still pushes and reports.
  bool scripted = false;
  // Linear damping per second.
  float drag = 0.0f;

  static void describe(Describer<RigidBody>& d);
  ~RigidBody() override;
  void onActivate() override;
  void onDeactivate() override;

  const Vec3& velocity() const { return velocity_; }
  void setVelocity(const Vec3& v);
  void push(const Vec3& force, Push mode = Push::Continuous);
  // Teleports the body's object (for scripted bodies driven by code).
  void moveTo(const Vec3& p);

 private:
  friend class Physics;
  float invMass() const;
  Physics* physics_ = nullptr;
  int dense_ = -1;
  Vec3 velocity_;
  Vec3 pending_;       // acceleration owed by continuous forces, spent by the next step
  Vec3 stepVelocity_;  // velocity before this step's push-out, for collision reports
};

}  // namespace kalkan
