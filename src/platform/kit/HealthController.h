#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The kit's health component: the hero, the soldiers and the deer carry one (the hero's
// and the soldiers' controllers derive from it). Health lives in [0, maxHealth] and is
// never NaN: every write is clamped and non-finite values are refused.
//
// onChangeHealth fires with the new health after every change that moved it;
// onDead fires once when health reaches 0 and again only after health rose above 0
// and fell to 0 once more.
class HealthController : public Component {
 public:
  static void describe(Describer<HealthController>& d);

  void onCreate() override;

  int getMaxHealth() const { return maxHealth; }
  float getCurrentHealth() const { return currentHealth; }
  bool isDead() const { return currentHealth <= 0.0f; }
  float healthFraction() const;
  // The last health lost and the game time it was lost at; when the health last fell to
  // nothing (long ago when never).
  float lastLoss() const { return lastLoss_; }
  double lostAt() const { return lostAt_; }
  double fellAt() const { return fellAt_; }

  // Sets the maximum (at least 1); current health is cut down to it if above.
  virtual void setMaxHealth(int value);
  // Sets current health, clamped to [0, max]; rising above 0 makes the character alive
  // again, falling to 0 kills it.
  void setCurrentHealth(float value);
  // Plain loss of health (no defence); ignored for a dead character and for amounts
  // that are not positive and finite.
  void damage(float amount);
  // Ignored for a dead character: only setCurrentHealth brings one back.
  void heal(float amount);
  void resetHealth() { setCurrentHealth(static_cast<float>(maxHealth)); }

  // A blow from an attacker. The default takes it whole; characters with armour or a
  // reaction to being hit override it.
  virtual void takeHit(float amount, SceneObject* attacker);

  // Operations for scene data.
  void Damage(float amount) { damage(amount); }
  void Heal(float amount) { heal(amount); }
  void ResetHealth() { resetHealth(); }

  // Settings.
  int maxHealth = 100;
  EventOf<float> onChangeHealth;
  EventOf<SceneObject*> onDead;

 protected:
  // Called once per death, after the health change and before onDead.
  virtual void onDeath() {}
  float currentHealth = 100.0f;

 private:
  void apply(float value);
  bool deathReported_ = false;
  float lastLoss_ = 0;
  double lostAt_ = -1e9, fellAt_ = -1e9;
};

}  // namespace kalkan
