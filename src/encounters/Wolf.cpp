/*
 * Decides, each time BotAI runs, whether the wolf closes in on an enemy, attacks it or trails the
 * player, and turns that choice into a goal, a stopping distance, an animator trigger and a hit
 * box state. The impacted flag links BotAI and attack: attack sets it when it switches the box on,
 * and BotAI, with an enemy present, clears it once the animator is out of "Attack".
 */
#include "encounters/Wolf.h"

#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"
#include "platform/scene/Engine.h"
#include "progression/Silah.h"

namespace kalkan {

void Wolf::describe(Describer<Wolf>& d) {
  describeShared(d);
  d.op("attack", &Wolf::attack);
}

void Wolf::takeLastParts() { anim = component<Animator>(); }

void Wolf::idleTriggers() {
  if (Animator* a = anim.tryGet()) {
    a->resetTrigger("Attack");
    a->resetTrigger("Run");
    a->setTrigger("Idle");
  }
}

void Wolf::runTriggers() {
  if (Animator* a = anim.tryGet()) {
    a->resetTrigger("Attack");
    a->resetTrigger("Idle");
    a->setTrigger("Run");
  }
}

void Wolf::setStoppingDistance(float d) {
  if (NavAgent* a = agent.tryGet()) a->stoppingDistance = d;
}

void Wolf::BotAI() {
  if (enemy()) {
    Animator* a = anim.tryGet();
    if (!a || !a->currentState().isName("Attack")) impacted = false;
    if (health <= 0.0f) return;
    const float d = enemyDistance();
    const float view = static_cast<float>(rangeOfTheView);
    if (d < view) {
      if (d >= range) chase();
      else attack();
      return;
    }
    // At exactly the view distance nothing is decided: goal, triggers and hit box stay as the
    // previous call left them.
    if (d == view) return;
    if (playerDistance() < range2) {
      setStoppingDistance(range2 - 0.1f);
      idleTriggers();
    } else if (Silah::Swimmming) {
      idleTriggers();
    } else {
      setStoppingDistance(range2 - 0.1f);
      if (SceneObject* p = player.tryGet()) goTo(p->position());
      runTriggers();
    }
    setBox(false);
    return;
  }
  if (playerDistance() < range2) {
    setBox(false);
    idleTriggers();
  } else {
    if (SceneObject* p = player.tryGet()) goTo(p->position());
    setBox(false);
    runTriggers();
  }
  setBox(false);
}

void Wolf::chase() {
  // BotAI attacks only below range, so the wolf must halt inside it: with range 3 it stops at 2.9.
  setStoppingDistance(range - 0.1f);
  if (SceneObject* e = enemy()) goTo(e->position());
  runTriggers();
  setBox(false);
}

void Wolf::attack() {
  faceEnemy();
  Animator* a = anim.tryGet();
  if (!a) return;
  a->setTrigger("Attack");
  if (a->currentState().normalizedTime > 0.9f && !impacted) {
    impacted = true;
    setBox(true);
  }
}

}  // namespace kalkan
