#pragma once
#include "platform/kit/HealthController.h"
#include "platform/reflect/Assets.h"

namespace kalkan {

class Horse;
class ItemManager;
class SwimmingAction;

// The hero's controller: the single instance in a level, on the object tagged
// "Player" that also carries the ItemManager. It is the hero's health controller.
//
// Movement: setMoveInput takes a world direction on the XZ plane (length up to 1, the
// input controller turns the joystick into one); the hero walks at moveSpeed (slower
// while swimming or aiming), turns towards its motion at turnSpeed, and, when mounted,
// moves its horse instead and sits in the saddle. Movement is a plain translation: the
// hero walks through colliders, and its height is left alone.
//
// Combat: attack() with a sword (or bare hands) in equip area 0 strikes the nearest
// living "Enemy"-tagged health component within attackReach and attackAngle in front;
// with a bow in area 0 while aiming it shoots an arrow (one arrow item from the
// inventory), from the horse's bow when riding a horse that has one. Strikes are refused
// during the cooldown, while swimming and when dead.
//
// Defence: blows taken through takeHit lose the defence percentage of the shield in
// equip area 1 (at most maxDefence percent).
class PlayerCharacter : public HealthController {
 public:
  static void describe(Describer<PlayerCharacter>& d);

  void onCreate() override;
  void onUpdate() override;
  void onDeactivate() override;

  void setMoveInput(const Vec3& worldDirection);
  const Vec3& moveInput() const { return moveInput_; }
  void setAiming(bool on);
  bool isAiming() const { return aiming_; }
  // Strike or shot; true when something was swung or shot.
  bool attack();
  bool canAttack() const;
  // Turns at once to face a point on the XZ plane.
  void face(const Vec3& point);

  bool isMounted() const { return horse_.tryGet() != nullptr; }
  Horse* mountedHorse() const { return horse_.tryGet(); }
  bool isSwimming() const;
  ItemManager* items() const;
  // Damage of the weapon in area 0 (unarmedDamage when empty).
  float weaponDamage() const;
  bool bowInHand() const;
  // Game time of the last strike or shot (long ago when none).
  double lastAttackTime() const { return lastAttack_; }

  void takeHit(float amount, SceneObject* attacker) override;

  // Used by Horse.
  void setMount(Horse* horse);

  // Settings.
  float moveSpeed = 4.0f;
  float swimSpeedFactor = 0.5f;
  float aimSpeedFactor = 0.5f;
  float turnSpeed = 720.0f;
  float attackReach = 2.2f;
  float attackAngle = 120.0f;  // full width of the strike, degrees
  float attackCooldown = 0.5f;
  float unarmedDamage = 5.0f;
  float maxDefence = 80.0f;
  float arrowSpeed = 40.0f;
  float arrowRange = 60.0f;
  float shootHeight = 1.4f;
  Template arrowTemplate;
  Event onAttack;
  Event onShoot;

 protected:
  void onDeath() override;

 private:
  Vec3 moveInput_;
  bool aiming_ = false;
  double lastAttack_ = -1e9;
  Ref<Horse> horse_;
  Ref<ItemManager> items_;
  Ref<SwimmingAction> swim_;
};

}  // namespace kalkan
