/*
 * Steers the bird with a repeating tick that sends the agent to the destination's current position
 * and turns the body separately, so a moving destination is followed.
 */
#include "encounters/Eagle.h"

#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void Eagle::describe(Describer<Eagle>& d) {
  d.field("Destination", &Eagle::Destination)
      .field("rotationSpeed", &Eagle::rotationSpeed)
      .op("BotAI", &Eagle::BotAI)
      .op("ChageDestination", &Eagle::ChageDestination);
}

void Eagle::onStart() {
  agent = component<NavAgent>();
  scheduleRepeating(&Eagle::BotAI, 1.0f, 0.1f);
}

void Eagle::BotAI() {
  SceneObject* target = Destination.get();
  if (!target) return;
  Vec3 to = target->position();
  if (NavAgent* a = agent.tryGet()) a->setDestination(to);
  Vec3 dir = (to - object().position()).normalized();
  // Exactly at the destination there is no direction to look in, so the rotation is left alone.
  // Otherwise the turn is a fraction of the remaining angle: a 0.02 s frame at speed 10 gives 0.2.
  if (dir.sqrMagnitude() == 0.0f) return;
  // The frame's time step, not the tick's period, sets how far it turns.
  object().setRotation(slerp(object().rotation(), Quat::lookRotation(dir), deltaTime() * rotationSpeed));
}

void Eagle::ChageDestination(SceneObject* target) {
  Destination = target;
  changed();
  // Null clears the destination, and `BotAI` then returns early. A real target is passed on at
  // once instead of at the next tick.
  if (!target) return;
  if (NavAgent* a = agent.tryGet()) a->setDestination(target->position());
}

void Eagle::removeArrow(SceneObject& other) {
  if (other.hasTag("Arrow")) engine().destroy(&other);
}

void Eagle::onZoneEnter(Collider& other) { removeArrow(other.object()); }

void Eagle::onContact(Contact& c) {
  if (SceneObject* o = c.object.tryGet()) removeArrow(*o);
}

}  // namespace kalkan
