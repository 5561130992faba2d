/*
 * Per-frame motion for the menu stage: one component eases the camera toward a mount, and two
 * others turn their object under a touch or a pointer. Neither the easing nor the turning scales
 * by frame time, so the camera closes in sooner at a higher frame rate. The touch turn runs over
 * several frames: the first contact arms a flag by casting a ray, later movement uses it, and
 * lifting the finger clears it.
 */
#include "progression/MenuCamControl.h"

#include <limits>

#include "platform/input/Input.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Camera.h"

namespace kalkan {

void MenuCamControl::describe(Describer<MenuCamControl>& d) {
  d.field("currentMount", &MenuCamControl::currentMount)
      .field("speedFactor", &MenuCamControl::speedFactor)
      .field("zoomFactor", &MenuCamControl::zoomFactor)
      .state("lastPosition", &MenuCamControl::lastPosition);
}

void MenuCamControl::onUpdate() {
  SceneObject& cam = object();
  // Taken before the step, so it holds where the camera stood before this frame's move, and is
  // updated even without a mount.
  lastPosition = cam.position();
  SceneObject* mount = currentMount.tryGet();
  if (!mount) return;
  // Each frame leaves nine tenths of the gap: 10 units become 9, then 8.1.
  cam.setPosition(cam.position() + (mount->position() - cam.position()) * kMoveFraction);
  cam.setRotation(slerp(cam.rotation(), mount->rotation(), speedFactor));
}

void RotatePlayer::describe(Describer<RotatePlayer>& d) {
  d.state("rotatable", &RotatePlayer::rotatable).field("rotatespeed", &RotatePlayer::rotatespeed);
}

void RotatePlayer::onUpdate() {
  Input& in = engine().module<Input>();
  if (in.touchCount() == 0) return;
  const Touch t = in.touch(0);
  switch (t.phase) {
    case TouchStage::Began: {
      Camera* cam = Camera::main(engine());
      if (!cam) return;
      CameraRay ray = cam->rayThrough(t.position);
      RayHit hit;
      if (engine().module<Physics>().castRay(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), hit))
        if (SceneObject* o = hit.object.tryGet(); o && o->hasTag("Player")) rotatable = true;
      break;
    }
    case TouchStage::Moved:
      // The minus makes a 12 pixel move to the right turn by -12.
      if (rotatable) object().rotate({0.0f, -t.deltaPosition.x, 0.0f});
      break;
    case TouchStage::Ended:
      log().info("Touch Phase Ended.");
      rotatable = false;
      break;
    case TouchStage::Stationary:
    case TouchStage::Canceled:
      break;
  }
}

void RotateObject::describe(Describer<RotateObject>& d) { d.field("rotSpeed", &RotateObject::rotSpeed); }

void RotateObject::onUpdate() {
  const Input& in = engine().module<Input>();
  if (!in.pointerHeld() || in.pressedObject() != &object()) return;
  object().rotate({0.0f, in.axis("Mouse X") * rotSpeed * -0.017453292f, 0.0f});
}

}  // namespace kalkan
