/*
 * Drives a soldier from a repeating tick. onStart() records the home position and schedules
 * AITick(), which checks the current target, looks for one if there is none, then settles on a
 * mind and steers the agent through walkTo() and standStill(). takeHit() can set a target between
 * ticks, and onDeath() cancels the ticking.
 */
#include "platform/kit/MeleeSoldierAI.h"

#include <cmath>

#include "platform/nav/NavAgent.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void MeleeSoldierAI::describe(Describer<MeleeSoldierAI>& d) {
  d.field("currentTarget", &MeleeSoldierAI::currentTarget)
      .field("targetTag", &MeleeSoldierAI::targetTag)
      .field("fieldOfView", &MeleeSoldierAI::fieldOfView)
      .field("maxDetectDistance", &MeleeSoldierAI::maxDetectDistance)
      .field("minDetectDistance", &MeleeSoldierAI::minDetectDistance)
      .field("loseTargetDistance", &MeleeSoldierAI::loseTargetDistance)
      .field("chaseSpeed", &MeleeSoldierAI::chaseSpeed)
      .field("patrolSpeed", &MeleeSoldierAI::patrolSpeed)
      .field("wanderSpeed", &MeleeSoldierAI::wanderSpeed)
      .field("wanderRadius", &MeleeSoldierAI::wanderRadius)
      .field("attackDamage", &MeleeSoldierAI::attackDamage)
      .field("attackRange", &MeleeSoldierAI::attackRange)
      .field("attackCooldown", &MeleeSoldierAI::attackCooldown)
      .field("tickPeriod", &MeleeSoldierAI::tickPeriod)
      .field("deadTag", &MeleeSoldierAI::deadTag)
      .field("onAttack", &MeleeSoldierAI::onAttack)
      .state("mind", &MeleeSoldierAI::mindState_)
      .op("AITick", &MeleeSoldierAI::AITick);
}

void MeleeSoldierAI::onCreate() {
  HealthController::onCreate();
  agent_ = object().component<NavAgent>();
  // An agent placed on the object is reused; one is added only when there is none.
  if (!agent_) agent_ = object().addComponent<NavAgent>();
}

NavAgent* MeleeSoldierAI::agent() const { return agent_.tryGet(); }

void MeleeSoldierAI::onStart() {
  home_ = object().position();
  // A soldier already dead at the start is never scheduled.
  if (isDead()) return;
  // A period of 0.01 or less, or one that is not finite, is replaced by 0.1 seconds.
  float period = tickPeriod > 0.01f && std::isfinite(tickPeriod) ? tickPeriod : 0.1f;
  // Spreads soldiers over ten offsets within one period: with a period of 0.1, creation index 7
  // waits an extra 0.07, so its first tick comes after 0.17 seconds.
  float stagger = period * static_cast<float>(object().creationIndex() % 10) / 10.0f;
  scheduleRepeating(&MeleeSoldierAI::AITick, period + stagger, period);
}

void MeleeSoldierAI::setMaxHealth(int value) {
  HealthController::setMaxHealth(value);
  setCurrentHealth(static_cast<float>(maxHealth));
}

void MeleeSoldierAI::takeHit(float amount, SceneObject* attacker) {
  if (isDead()) return;
  // A soldier that already has a target keeps it, and its own blows never make it target itself.
  if (attacker && attacker != &object() && !currentTarget) currentTarget = attacker;
  HealthController::takeHit(amount, attacker);
}

void MeleeSoldierAI::onDeath() {
  mind_ = Mind::Dead;
  // Copied here because AITick(), which otherwise keeps this number current, does nothing once the
  // soldier is dead.
  mindState_ = static_cast<int>(mind_);
  cancelScheduled(&MeleeSoldierAI::AITick);
  standStill();
  if (!deadTag.empty()) object().setTag(deadTag);
}

// Compares positions on the ground plane only: height is ignored and nothing tests for obstacles
// in between.
bool MeleeSoldierAI::sees(const SceneObject& who) const {
  Vec3 to = who.position() - object().position();
  to.y = 0;
  float d = to.magnitude();
  if (d <= minDetectDistance) return true;
  if (d > maxDetectDistance) return false;
  Vec3 fwd = object().forward();
  fwd.y = 0;
  // Comparing cosines avoids an inverse cosine: a fieldOfView of 120 gives a half angle of 60 and
  // a limit of 0.5, and a larger dot product means closer to straight ahead.
  float cosHalf = std::cos(clampf(fieldOfView, 0.0f, 360.0f) * 0.5f * kDeg2Rad);
  return dot(fwd.normalized(), to.normalized()) >= cosHalf;
}

void MeleeSoldierAI::walkTo(const Vec3& point, float speed, float stopAt) {
  NavAgent* a = agent_.tryGet();
  if (!a) return;
  a->speed = finiteOr(speed, 1.0f);
  a->stoppingDistance = stopAt;
  // standStill() leaves the agent halted, so it has to be resumed before it can walk again.
  if (a->halted()) a->resume();
  // A new path only when the goal moved, so a crowd does not re-plan every tick.
  if (!a->hasPath() && !a->pathPending()) a->setDestination(point);
  else if (sqrDistance(a->destination(), point) > 0.25f) a->setDestination(point);
}

void MeleeSoldierAI::standStill() {
  if (NavAgent* a = agent_.tryGet())
    if (!a->halted()) a->stop();
}

void MeleeSoldierAI::AITick() {
  if (isDead()) return;
  double now = engine().clock().time();
  // Drop a target that is gone, dead or too far.
  if (SceneObject* t = currentTarget.tryGet()) {
    // A target without a health controller cannot count as dead; it is lost only by going inactive
    // or by distance, which here includes height.
    auto* h = t->component<HealthController>();
    bool lost = !t->active() || (h && h->isDead()) ||
                distance(t->position(), object().position()) > loseTargetDistance;
    if (lost) currentTarget.reset();
  } else if (currentTarget) {
    currentTarget.reset();
  }
  if (!currentTarget && !targetTag.empty()) {
    // The tag search runs at most once a second while it finds nothing; a found object is kept for
    // later ticks.
    if (!player_ && now >= nextPlayerSearch_) {
      player_ = engine().findWithTagFirst(targetTag);
      nextPlayerSearch_ = now + 1.0;
    }
    if (SceneObject* p = player_.tryGet()) {
      auto* h = p->component<HealthController>();
      if (p->active() && !(h && h->isDead()) && sees(*p)) currentTarget = p;
    }
  }

  if (SceneObject* t = currentTarget.tryGet()) {
    Vec3 to = t->position() - object().position();
    to.y = 0;
    if (to.magnitude() > attackRange) {
      mind_ = Mind::Chase;
      // Stops short of the full range so the soldier ends up able to strike: a range of 1.8 gives
      // a stopping distance of 1.44.
      walkTo(t->position(), chaseSpeed, attackRange * 0.8f);
    } else {
      mind_ = Mind::Attack;
      standStill();
      if (to.sqrMagnitude() > 1e-6f) object().setRotation(Quat::lookRotation(to));
      // The small margin keeps rounding from delaying a strike by a whole tick. lastAttack_ starts
      // far in the past, so the first strike need not wait.
      if (now - lastAttack_ >= attackCooldown - 1e-6) {
        lastAttack_ = now;
        onAttack.invoke();
        if (auto* h = t->component<HealthController>()) h->takeHit(attackDamage, &object());
      }
    }
  } else if (distance(object().position(), home_) > 1.0f && mind_ != Mind::Wander) {
    // Wandering is exempt from this branch, or a wander point more than 1 from home would send the
    // soldier straight back. The stopping distance of 0.5 lies inside that limit, so arriving ends
    // the return.
    mind_ = Mind::Return;
    walkTo(home_, patrolSpeed, 0.5f);
  } else if (wanderRadius > 0.0f) {
    mind_ = Mind::Wander;
    if (now >= nextWander_) {
      Random& r = random();
      float ang = r.range(0.0f, 360.0f) * kDeg2Rad;
      float rad = r.range(0.0f, wanderRadius);
      // The angle is measured from +z towards +x: 90 degrees and a radius of 2 give a point 2
      // along +x from home.
      wanderPoint_ = home_ + Vec3{std::sin(ang) * rad, 0.0f, std::cos(ang) * rad};
      nextWander_ = now + 4.0;
      walkTo(wanderPoint_, wanderSpeed, 0.3f);
    }
  } else {
    mind_ = Mind::Idle;
    standStill();
  }
  mindState_ = static_cast<int>(mind_);
}

}  // namespace kalkan
