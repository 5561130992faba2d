/*
 * Gives the companions their shared senses and movement. `onStart` sets up two repeating calls:
 * `EnemyCatch` stores the nearest enemy, and the derived class's `BotAI` decides from it, using
 * the distance, facing and movement helpers here.
 */
#include "encounters/Companion.h"

#include "encounters/Nearest.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/Contact.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioSource.h"

namespace kalkan {

void Companion::onStart() {
  PlayerCharacter* hero = engine().findFirst<PlayerCharacter>();
  player = hero ? &hero->object() : nullptr;
  takeOwnParts();
  box = component<BoxShape>();
  aud = component<AudioSource>();
  scheduleRepeating(&Companion::EnemyCatch, 1.0f, 3.0f);
  // Must be set before the first `BotAI` tick: health starts at 0, which `isDead` reads as dead.
  health = maxHealth;
  agent = component<NavAgent>();
  scheduleRepeating(&Companion::BotAI, 1.0f, 0.1f);
  takeLastParts();
}

void Companion::EnemyCatch() { EnemyClose = FindClosestEnemy(); }

SceneObject* Companion::FindClosestEnemy() const { return nearestWithTag(engine(), "Enemy", object().position()); }

SceneObject* Companion::enemy() const {
  SceneObject* e = EnemyClose.tryGet();
  return e && !e->destroyPending() ? e : nullptr;
}

float Companion::Distance(const Vec3& a, const Vec3& b) { return distance(a, b); }

float Companion::enemyDistance() const {
  SceneObject* e = enemy();
  return e ? distance(e->position(), object().position()) : 0.0f;
}

float Companion::playerDistance() const {
  SceneObject* p = player.tryGet();
  // Without a player the distance is 0, which reads as standing right next to one.
  return p ? distance(p->position(), object().position()) : 0.0f;
}

// With no enemy `enemyDistance` gives 0, so for positive ranges both tests come out true; check
// `enemy()` before relying on them.
bool Companion::inRange() const { return enemyDistance() < range; }
bool Companion::seePlayer() const { return enemyDistance() < static_cast<float>(rangeOfTheView); }

void Companion::setBox(bool on) {
  if (BoxShape* b = box.tryGet()) b->setEnabled(on);
}

bool Companion::hitBoxOn() const {
  BoxShape* b = box.tryGet();
  return b && b->enabled();
}

void Companion::faceEnemy() {
  SceneObject* e = enemy();
  if (!e) return;
  Vec3 at = e->position();
  // Taking its own height keeps the companion upright when the enemy stands higher or lower.
  at.y = object().position().y;
  object().lookAt(at);
}

void Companion::goTo(const Vec3& p) {
  if (NavAgent* a = agent.tryGet()) {
    // A halted agent is resumed first, so that the new destination sets it moving again.
    if (a->halted()) a->resume();
    a->setDestination(p);
  }
}

void Companion::onZoneEnter(Collider& other) {
  if (other.object().hasTag("Arrow")) engine().destroy(&other.object());
}

void Companion::onContact(Contact& c) {
  if (SceneObject* o = c.object.tryGet(); o && o->hasTag("Arrow")) engine().destroy(o);
}

}  // namespace kalkan
