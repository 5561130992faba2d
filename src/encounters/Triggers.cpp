#include "encounters/Triggers.h"

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void ColEnt::onTriggerEnter(Collider& other) {
  // Two entries in one physics step fire once: the object goes only at the frame's end.
  if (fired_) return;
  const SceneObject& o = other.object();
  if (o.name() != "Player" && !o.compareTag("Player")) return;
  fired_ = true;
  OnEnter.invoke();
  engine().destroy(&object());
}

void MovementDetect::onLateUpdate() {
  if (fired_) return;
  const Input& in = engine().input();
  if (in.getAxis("Horizontal") == 0.0f && in.getAxis("Vertical") == 0.0f) return;
  fired_ = true;
  OnEnter.invoke();
  engine().destroy(&object());
}

}  // namespace kalkan
