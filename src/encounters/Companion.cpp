#include "encounters/Companion.h"

#include "platform/kit/PlayerCharacter.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioSource.h"

namespace kalkan {

void Companion::onStart() {
  PlayerCharacter* hero = engine().findFirst<PlayerCharacter>();
  player = hero ? &hero->object() : nullptr;
  takeOwnParts();
  box = getComponent<BoxCollider>();
  aud = getComponent<AudioSource>();
  scheduleRepeating("EnemyCatch", 1.0f, 3.0f);
  health = maxHealth;
  agent = getComponent<NavAgent>();
  scheduleRepeating("BotAI", 1.0f, 0.1f);
  takeLastParts();
}

void Companion::EnemyCatch() { EnemyClose = FindClosestEnemy(); }

SceneObject* Companion::FindClosestEnemy() const {
  SceneObject* best = nullptr;
  float bestD2 = 0.0f;
  const Vec3 here = object().position();
  for (SceneObject* e : engine().findWithTag("Enemy")) {
    if (!e->activeInHierarchy()) continue;
    float d2 = sqrDistance(e->position(), here);
    if (!best || d2 < bestD2) {  // strict: on a tie the first in the engine's list wins
      best = e;
      bestD2 = d2;
    }
  }
  return best;
}

SceneObject* Companion::enemy() const {
  SceneObject* e = EnemyClose.get();
  return e && !e->destroyPending() ? e : nullptr;
}

float Companion::Distance(const Vec3& a, const Vec3& b) { return distance(a, b); }

float Companion::enemyDistance() const {
  SceneObject* e = enemy();
  return e ? distance(e->position(), object().position()) : 0.0f;
}

float Companion::playerDistance() const {
  SceneObject* p = player.get();
  return p ? distance(p->position(), object().position()) : 0.0f;
}

bool Companion::inRange() const { return enemyDistance() < range; }
bool Companion::seePlayer() const { return enemyDistance() < static_cast<float>(rangeOfTheView); }

void Companion::setBox(bool on) {
  if (BoxCollider* b = box.get()) b->setEnabled(on);
}

bool Companion::hitBoxOn() const {
  BoxCollider* b = box.get();
  return b && b->enabled();
}

void Companion::faceEnemy() {
  SceneObject* e = enemy();
  if (!e) return;
  Vec3 at = e->position();
  at.y = object().position().y;
  object().lookAt(at);
}

void Companion::goTo(const Vec3& p) {
  if (NavAgent* a = agent.get()) {
    if (a->isStopped()) a->resume();
    a->setDestination(p);
  }
}

void Companion::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Arrow")) engine().destroy(&other.object());
}

void Companion::onCollisionEnter(Collision& c) {
  if (SceneObject* o = c.object.get(); o && o->compareTag("Arrow")) engine().destroy(o);
}

}  // namespace kalkan
