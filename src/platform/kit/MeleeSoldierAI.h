#pragma once
#include <string>

#include "platform/kit/HealthController.h"

namespace kalkan {

class NavAgent;

// The enemy soldier: its own health controller, with a mind that ticks on a repeating
// scheduled call (every tickPeriod seconds, the first after a short delay staggered by
// creation order, so a crowd does not think on one frame) rather than every frame.
//
// Each tick:
// - a target that vanished, went inactive or died is dropped, and so is one farther than
//   loseTargetDistance;
// - without a target it looks for the hero (the object tagged targetTag): seen within
//   minDetectDistance all around, or within maxDetectDistance inside fieldOfView;
// - with a target out of attackRange it chases it with its NavAgent at chaseSpeed;
//   in range it stands, faces it and strikes (attackDamage, as a blow from this
//   soldier) once every attackCooldown seconds;
// - without a target it walks back to where it started at patrolSpeed and, with a
//   wanderRadius, then wanders around there at wanderSpeed.
// A blow from someone while it has no target makes that someone its target.
//
// Death (health 0): onDead fires once with the soldier's object, the mind stops, the
// agent halts and the object's tag becomes deadTag (so searches for "Enemy" skip the
// body; empty keeps the tag). The body stays until someone removes it.
class MeleeSoldierAI : public HealthController {
 public:
  enum class Mind { Idle, Chase, Attack, Return, Wander, Dead };

  static void describe(Describer<MeleeSoldierAI>& d);

  void onCreate() override;
  void onStart() override;

  void setCurrentTarget(SceneObject* target) { currentTarget = target; }
  SceneObject* getCurrentTarget() const { return currentTarget.tryGet(); }
  // Sets the maximum and gives full health at it.
  void setMaxHealth(int value) override;
  // Game time of the last strike (long ago when none).
  double lastAttackTime() const { return lastAttack_; }
  void takeHit(float amount, SceneObject* attacker) override;
  Mind mind() const { return mind_; }
  NavAgent* agent() const;

  void AITick();

  // Settings.
  Ref<SceneObject> currentTarget;
  std::string targetTag = "Player";
  float fieldOfView = 120.0f;
  float maxDetectDistance = 15.0f;
  float minDetectDistance = 3.0f;
  float loseTargetDistance = 25.0f;
  float chaseSpeed = 3.5f;
  float patrolSpeed = 1.5f;
  float wanderSpeed = 1.0f;
  float wanderRadius = 0.0f;
  float attackDamage = 10.0f;
  float attackRange = 1.8f;
  float attackCooldown = 1.5f;
  float tickPeriod = 0.1f;
  std::string deadTag = "Untagged";
  Event onAttack;

 protected:
  void onDeath() override;

 private:
  bool sees(const SceneObject& who) const;
  void walkTo(const Vec3& point, float speed, float stopAt);
  void standStill();

  Mind mind_ = Mind::Idle;
  int mindState_ = 0;  // mind_ as a number, for scenarios
  Vec3 home_;
  Vec3 wanderPoint_;
  double nextWander_ = 0;
  double lastAttack_ = -1e9;
  double nextPlayerSearch_ = 0;
  Ref<SceneObject> player_;
  Ref<NavAgent> agent_;
};

}  // namespace kalkan
