/*
 * Reacts to contacts, movement input or the start of the scene with one-time effects. ColEnt,
 * ColEntOtherTag and MovementDetect each test their own condition and then share fireOnce, which
 * invokes the event and removes the trigger's object. Door keeps its own version of that sequence,
 * because it plays a clip and opens the way instead of invoking an event. SpeedUp gives its body
 * one push.
 */
#include "encounters/Triggers.h"

#include "platform/anim/ClipPlayer.h"
#include "platform/input/Input.h"
#include "platform/nav/NavObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {

bool isNamedOrTagged(const SceneObject& o, std::string_view what) { return o.name() == what || o.hasTag(what); }

// Fires once, then the trigger's own object goes.
void fireOnce(Component& self, bool& fired, const Event& event) {
  if (fired) return;
  // Set before the event, so a handler that sets the same trigger off again does not invoke it
  // twice.
  fired = true;
  // The object and engine are taken beforehand because a handler may destroy the trigger; `self`
  // is not used after the event.
  Ref<SceneObject> own(&self.object());
  Engine& e = self.engine();
  event.invoke();
  if (SceneObject* o = own.tryGet()) e.destroy(o);
}

}  // namespace

void Door::describe(Describer<Door>& d) { d.field("Doro", &Door::Doro).field("Dor", &Door::Dor, kRequired); }

void Door::onZoneEnter(Collider& other) { touch(other.object()); }

void Door::onContact(Contact& c) {
  if (SceneObject* o = c.object.tryGet()) touch(*o);
}

void Door::touch(SceneObject& other) {
  // Zone entries and physical contacts both arrive here, so the flag lets only the first one
  // through. Unlike the triggers below, the door goes by the tag alone, not by the name.
  if (fired_ || !other.hasTag("Player")) return;
  fired_ = true;
  if (SceneObject* door = Dor.get()) {
    if (auto* clips = door->component<ClipPlayer>()) clips->play(Doro);
    // The open way is walkable from the next crowd step on.
    if (auto* cut = door->findAbove<NavObstacle>()) cut->unblock();
  }
  log().info("Degdi");
  engine().destroy(&object());
}

void ColEnt::describe(Describer<ColEnt>& d) { d.field("OnEnter", &ColEnt::OnEnter); }

void ColEnt::onZoneEnter(Collider& other) {
  if (isNamedOrTagged(other.object(), "Player")) fireOnce(*this, fired_, OnEnter);
}

void ColEntOtherTag::describe(Describer<ColEntOtherTag>& d) {
  d.field("Tag", &ColEntOtherTag::Tag).field("OnEnter", &ColEntOtherTag::OnEnter);
}

void ColEntOtherTag::onZoneEnter(Collider& other) {
  if (isNamedOrTagged(other.object(), Tag)) fireOnce(*this, fired_, OnEnter);
}

void MovementDetect::describe(Describer<MovementDetect>& d) { d.field("OnEnter", &MovementDetect::OnEnter); }

void MovementDetect::onAfterUpdate() {
  const Input& in = engine().module<Input>();
  // Any non-zero value on either axis counts, however small; there is no dead zone here.
  if (in.axis("Horizontal") != 0.0f || in.axis("Vertical") != 0.0f) fireOnce(*this, fired_, OnEnter);
}

void RunOnStart::describe(Describer<RunOnStart>& d) {
  d.field("time", &RunOnStart::time).field("OnStart", &RunOnStart::OnStart).op("Baslat", &RunOnStart::Baslat);
}

void SpeedUp::onStart() {
  // The direction is the object's forward axis at start; later turns do not change the push, and
  // without a RigidBody nothing happens.
  if (auto* body = component<RigidBody>()) body->push(object().forward() * kPush, Push::Continuous);
}

}  // namespace kalkan
