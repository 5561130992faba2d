/*
 * Moves the hero, or the horse while mounted, and settles blows given and taken. Setters store the
 * input and the aim, onUpdate() turns the input into movement, and attack() reads the aim. The
 * item in the weapon hand decides between bow and melee and sets the damage, while the shield hand
 * weakens blows in takeHit(). Shots and swings share one cooldown.
 */
#include "platform/kit/PlayerCharacter.h"

#include <cmath>

#include "platform/kit/ArrowProjectile.h"
#include "platform/kit/Horse.h"
#include "platform/kit/HorseBow.h"
#include "platform/kit/ItemManager.h"
#include "platform/kit/SwimmingAction.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void PlayerCharacter::describe(Describer<PlayerCharacter>& d) {
  d.field("moveSpeed", &PlayerCharacter::moveSpeed)
      .field("swimSpeedFactor", &PlayerCharacter::swimSpeedFactor)
      .field("aimSpeedFactor", &PlayerCharacter::aimSpeedFactor)
      .field("turnSpeed", &PlayerCharacter::turnSpeed)
      .field("attackReach", &PlayerCharacter::attackReach)
      .field("attackAngle", &PlayerCharacter::attackAngle)
      .field("attackCooldown", &PlayerCharacter::attackCooldown)
      .field("unarmedDamage", &PlayerCharacter::unarmedDamage)
      .field("maxDefence", &PlayerCharacter::maxDefence)
      .field("arrowSpeed", &PlayerCharacter::arrowSpeed)
      .field("arrowRange", &PlayerCharacter::arrowRange)
      .field("shootHeight", &PlayerCharacter::shootHeight)
      .field("arrowTemplate", &PlayerCharacter::arrowTemplate)
      .field("onAttack", &PlayerCharacter::onAttack)
      .field("onShoot", &PlayerCharacter::onShoot)
      .state("aiming", &PlayerCharacter::aiming_);
}

void PlayerCharacter::onCreate() {
  HealthController::onCreate();
  items_ = object().component<ItemManager>();
  swim_ = object().component<SwimmingAction>();
}

// Looks the component up again while the cached reference is empty, so an ItemManager added after
// onCreate() is still found. The result may be null, and callers check for it.
ItemManager* PlayerCharacter::items() const {
  return items_ ? items_.get() : object().component<ItemManager>();
}

bool PlayerCharacter::isSwimming() const {
  SwimmingAction* s = swim_ ? swim_.get() : object().component<SwimmingAction>();
  return s && s->isSwimming();
}

void PlayerCharacter::setMoveInput(const Vec3& d) {
  Vec3 flat{finiteOr(d.x), 0.0f, finiteOr(d.z)};
  float m = flat.magnitude();
  // Only input longer than 1 is shortened: (1, 0, 1) becomes about (0.71, 0, 0.71), so diagonals
  // are no faster, while a half-pushed stick still walks slowly.
  moveInput_ = m > 1.0f ? flat / m : flat;
}

void PlayerCharacter::setMount(Horse* horse) { horse_ = horse; }

// A request to aim is refused silently when the hero is dead, swimming or without a bow in hand.
void PlayerCharacter::setAiming(bool on) { aiming_ = on && !isDead() && bowInHand() && !isSwimming(); }

// Input persists until it is set again, so it is cleared here to keep the hero from walking on
// with old input once active again.
void PlayerCharacter::onDeactivate() {
  moveInput_ = {};
  aiming_ = false;
}

void PlayerCharacter::onDeath() {
  moveInput_ = {};
  aiming_ = false;
}

void PlayerCharacter::face(const Vec3& point) {
  SceneObject& body = horse_ ? horse_->object() : object();
  Vec3 to = point - body.position();
  to.y = 0;
  // A point directly above, below or at the body gives no direction to face.
  if (to.sqrMagnitude() < 1e-8f) return;
  body.setRotation(Quat::lookRotation(to));
}

void PlayerCharacter::onUpdate() {
  if (isDead()) return;
  Horse* horse = horse_.tryGet();
  SceneObject& body = horse ? horse->object() : object();
  float dt = deltaTime();
  if (moveInput_.sqrMagnitude() > 1e-6f && dt > 0.0f) {
    float speed = horse ? horse->speed : moveSpeed;
    if (isSwimming()) speed *= swimSpeedFactor;
    if (aiming_) speed *= aimSpeedFactor;
    // Movement follows the input at once, even while the body is still turning towards it.
    body.setPosition(body.position() + moveInput_ * (finiteOr(speed) * dt));
    // Yaw is measured from +z towards +x, hence x first: input (1, 0, 0) gives 90 degrees.
    float want = std::atan2(moveInput_.x, moveInput_.z) * kRad2Deg;
    float have = body.eulerAngles().y;
    float turn = deltaAngle(have, want);
    float maxTurn = finiteOr(turnSpeed) * dt;
    // Caps the turn for this frame: a turnSpeed of 600 with a step of 0.02 allows at most 12
    // degrees either way.
    if (std::fabs(turn) > maxTurn) turn = turn > 0 ? maxTurn : -maxTurn;
    body.setRotation(Quat::euler(0.0f, have + turn, 0.0f));
  }
  // Runs after the horse has moved, and also on frames without input.
  if (horse) horse->seat(*this);
}

bool PlayerCharacter::bowInHand() const {
  ItemManager* im = items();
  const ItemManager::Item* w = im ? im->equipped(ItemManager::kWeaponArea) : nullptr;
  return w && w->def.kind == ItemKind::Bow;
}

float PlayerCharacter::weaponDamage() const {
  ItemManager* im = items();
  const ItemManager::Item* w = im ? im->equipped(ItemManager::kWeaponArea) : nullptr;
  return w ? w->def.damage : unarmedDamage;
}

bool PlayerCharacter::canAttack() const {
  return !isDead() && !isSwimming() && engine().clock().time() - lastAttack_ >= attackCooldown - 1e-6;
}

bool PlayerCharacter::attack() {
  if (!canAttack()) return false;
  SceneObject& body = horse_ ? horse_->object() : object();
  if (bowInHand()) {
    // Both refusals for the bow come before lastAttack_ is written, so a failed shot costs no
    // cooldown.
    if (!aiming_) return false;
    ItemManager* im = items();
    ItemManager::Item* ammo = im ? im->findKind(ItemKind::Arrow) : nullptr;
    if (!ammo) return false;
    float damage = weaponDamage();
    // Using the last arrow erases its inventory entry, so `ammo` must not be read after this call.
    im->consume(ammo->def.id, 1);
    lastAttack_ = engine().clock().time();
    Vec3 fwd = body.forward();
    // A HorseBow on the mount takes over the shot with its own settings; otherwise the arrow
    // starts from the hero's position along the body's forward.
    if (HorseBow* hb = horse_ ? horse_->object().component<HorseBow>() : nullptr) {
      hb->shoot(*this, damage);
    } else {
      ArrowProjectile::shoot(engine(), {arrowSpeed, arrowRange, shootHeight, 0.5f, arrowTemplate}, object().position(),
                             fwd, damage, &object(), horse_ ? &horse_->object() : nullptr);
    }
    onShoot.invoke();
    return true;
  }
  // A swing starts the cooldown and returns true even when it hits nobody.
  lastAttack_ = engine().clock().time();
  onAttack.invoke();
  // The nearest living foe inside the reach and the arc in front.
  Vec3 here = body.position();
  Vec3 fwd = body.forward();
  fwd.y = 0;
  fwd = fwd.normalized();
  // An attackAngle of 90 gives a half angle of 45 and a limit of about 0.71; a foe whose dot
  // product falls below it is outside the arc.
  float cosHalf = std::cos(clampf(attackAngle, 0.0f, 360.0f) * 0.5f * kDeg2Rad);
  float reach = finiteOr(attackReach);
  HealthController* best = nullptr;
  // Serves as both the reach limit and the nearest distance so far, squared: a reach of 2 starts
  // it at 4, and a foe found at 1.5 lowers it to 2.25.
  float bestD2 = reach * reach;
  for (SceneObject* e : engine().findWithTag("Enemy")) {
    auto* h = e->component<HealthController>();
    if (!h || h->isDead()) continue;
    Vec3 to = e->position() - here;
    to.y = 0;
    float d2 = to.sqrMagnitude();
    if (d2 > bestD2) continue;
    // A foe at practically the same spot has no usable direction, so it passes whatever the arc.
    if (d2 > 1e-6f && dot(to.normalized(), fwd) < cosHalf) continue;
    best = h;
    bestD2 = d2;
  }
  if (best) best->takeHit(weaponDamage(), &object());
  return true;
}

void PlayerCharacter::takeHit(float amount, SceneObject* attacker) {
  if (!std::isfinite(amount) || amount <= 0.0f) return;
  // Stays 0 with an empty shield hand or when the item held there is not a shield.
  float defence = 0.0f;
  if (ItemManager* im = items())
    if (const ItemManager::Item* s = im->equipped(ItemManager::kShieldArea))
      if (s->def.kind == ItemKind::Shield) defence = s->def.defence;
  // The inner clamp keeps the cap itself within 0 to 100, so the factor below cannot go negative
  // and turn a blow into healing. A shield of 80 under a cap of 60 counts as 60, and a blow of 50
  // lands as 20.
  defence = clampf(defence, 0.0f, clampf(maxDefence, 0.0f, 100.0f));
  HealthController::takeHit(amount * (1.0f - defence / 100.0f), attacker);
}

}  // namespace kalkan
