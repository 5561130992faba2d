/*
 * Keeps a character's health and reports its changes and death. After creation, damage, heal and
 * the setters change health through apply, which clamps it, records losses and raises the events.
 * onCreate writes the fields directly, so the starting health raises none.
 */
#include "platform/kit/HealthController.h"

#include <climits>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

void HealthController::describe(Describer<HealthController>& d) {
  d.field("maxHealth", &HealthController::maxHealth)
      .field("onChangeHealth", &HealthController::onChangeHealth)
      .field("onDead", &HealthController::onDead)
      .state("currentHealth", &HealthController::currentHealth)
      .op("Damage", &HealthController::Damage)
      .op("Heal", &HealthController::Heal)
      .op("ResetHealth", &HealthController::ResetHealth);
}

void HealthController::onCreate() {
  if (maxHealth < 1) maxHealth = 1;
  currentHealth = static_cast<float>(maxHealth);
  deathReported_ = false;
}

float HealthController::healthFraction() const {
  return clamp01(safeDiv(currentHealth, static_cast<float>(maxHealth)));
}

void HealthController::setMaxHealth(int value) {
  maxHealth = value < 1 ? 1 : value;
  // A lowered maximum can count as a loss: going from 100 to 60 at full health records 40 lost and
  // raises onChangeHealth.
  if (currentHealth > static_cast<float>(maxHealth)) apply(static_cast<float>(maxHealth));
}

void HealthController::setCurrentHealth(float value) {
  if (!std::isfinite(value)) return;
  apply(value);
}

void HealthController::damage(float amount) {
  if (isDead() || !std::isfinite(amount) || amount <= 0.0f) return;
  apply(currentHealth - amount);
}

void HealthController::heal(float amount) {
  if (isDead() || !std::isfinite(amount) || amount <= 0.0f) return;
  apply(currentHealth + amount);
}

void HealthController::takeHit(float amount, SceneObject*) { damage(amount); }

void HealthController::apply(float value) {
  float next = clampf(value, 0.0f, static_cast<float>(maxHealth));
  // Compared after clamping, so healing at full health raises nothing.
  if (next == currentHealth) return;
  // What the picture shows of it: the last loss and when, and when it fell.
  const double now = engine().clock().time();
  if (next < currentHealth) {
    lastLoss_ = currentHealth - next;
    lostAt_ = now;
  }
  if (next <= 0.0f && currentHealth > 0.0f) fellAt_ = now;
  // Stored before the events, so a listener reads the new value and any change it makes in turn
  // starts from there.
  currentHealth = next;
  if (currentHealth > 0.0f) deathReported_ = false;
  onChangeHealth.invoke(currentHealth);
  // A listener may have revived the character or destroyed it; report what holds now.
  if (currentHealth <= 0.0f && !deathReported_) {
    // Set before the calls below, so a further change to health made from inside them does not
    // report the same death again.
    deathReported_ = true;
    onDeath();
    onDead.invoke(&object());
  }
}

}  // namespace kalkan
