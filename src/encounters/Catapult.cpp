/*
 * Fires a shot as a chain in which each step starts the next: `UseCatapult` schedules `Payload`,
 * the end of its jump schedules `Attack`, and that schedules `PayloadParabol`.
 */
#include "encounters/Catapult.h"

#include "platform/anim/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ObjectTweens.h"
#include "platform/tween/Tweens.h"

namespace kalkan {

void Catapult::describe(Describer<Catapult>& d) {
  d.field("targetTransform", &Catapult::targetTransform, kRequired)
      .field("payload", &Catapult::payload, kRequired)
      .field("loadingTransform", &Catapult::loadingTransform, kRequired)
      .field("finalEvent", &Catapult::finalEvent)
      .state("shots", &Catapult::shots_)
      .op("UseCatapult", &Catapult::UseCatapult)
      .op("Payload", &Catapult::Payload)
      .op("Attack", &Catapult::Attack)
      .op("PayloadParabol", &Catapult::PayloadParabol);
}

void Catapult::onStart() { animator = component<Animator>(); }

void Catapult::UseCatapult() {
  if (Animator* a = animator.tryGet()) a->setEnabled(true);
  schedule(&Catapult::Payload, kPayloadDelay);
}

void Catapult::Payload() {
  SceneObject* load = loadingTransform.get();
  // A missing payload or loading point ends the chain here, so neither the trigger nor
  // `finalEvent` follows.
  if (!payload || !load) return;
  tweenJump(engine().tweens(), payload, load->position(), 1.0f, 1, kLoadSeconds).onComplete([self = Ref<Catapult>(this)] {
    if (Catapult* c = self.tryGet()) c->schedule(&Catapult::Attack, kAttackDelay);
  });
}

void Catapult::Attack() {
  if (Animator* a = animator.tryGet()) a->setTrigger("Shot");
  schedule(&Catapult::PayloadParabol, kShotDelay);
}

void Catapult::PayloadParabol() {
  Renderer* target = targetTransform.get();
  // The centre is read once at launch, so a target that moves during the flight is not followed.
  // Without a payload or target nothing flies, yet the shot is still counted and `finalEvent`
  // still runs.
  if (payload && target) tweenJump(engine().tweens(), payload, target->bounds().center, kFlightHeight, 1, kFlightSeconds);
  ++shots_;
  changed();
  finalEvent.invoke();
}

}  // namespace kalkan
