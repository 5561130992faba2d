/*
 * Holds a yaw and a pitch, turns them by pointer movement after the update step, and places the
 * camera's object on an orbit around the target. The distance, height and sensitivities come from
 * the current camera state, with built-in values when there is none. Angles are changed first and
 * place() then applies them.
 */
#include "platform/kit/ThirdPersonCamera.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void ThirdPersonCamera::describe(Describer<ThirdPersonCamera>& d) {
  d.field("target", &ThirdPersonCamera::target)
      .field("cameraStateList", &ThirdPersonCamera::cameraStateList)
      .field("defaultPitch", &ThirdPersonCamera::defaultPitch)
      .field("minPitch", &ThirdPersonCamera::minPitch)
      .field("maxPitch", &ThirdPersonCamera::maxPitch)
      .state("state", &ThirdPersonCamera::stateIndex_)
      .state("yaw", &ThirdPersonCamera::yaw_)
      .state("pitch", &ThirdPersonCamera::pitch_)
      .op("ResetAngle", &ThirdPersonCamera::ResetAngle);
}

void ThirdPersonCamera::onStart() {
  if (!cameraStateList) cameraStateList = engine().findFirst<CameraStateList>();
  if (!target)
    if (SceneObject* p = engine().findWithTagFirst("Player")) target = p;
  resetAngle();
}

void ThirdPersonCamera::resetAngle() {
  yaw_ = target ? normalizeAngle(target->eulerAngles().y) : 0.0f;
  pitch_ = clampf(defaultPitch, minPitch, maxPitch);
  place();
}

void ThirdPersonCamera::setState(int index) {
  int n = cameraStateList ? static_cast<int>(cameraStateList->size()) : CameraStateList::kMinStates;
  // Out-of-range indexes go to the nearest end: with 5 states, 7 becomes 4 and -2 becomes 0.
  stateIndex_ = index < 0 ? 0 : (index >= n ? n - 1 : index);
}

const CameraState* ThirdPersonCamera::currentState() const {
  return cameraStateList ? cameraStateList->state(stateIndex_) : nullptr;
}

void ThirdPersonCamera::onAfterUpdate() {
  if (!locked_) {
    const CameraState* s = currentState();
    float sx = s ? s->xMouseSensitivity : 3.0f;
    float sy = s ? s->yMouseSensitivity : 3.0f;
    Input& in = engine().module<Input>();
    // A tenth of a degree per pixel at sensitivity 1.
    yaw_ = normalizeAngle(yaw_ + finiteOr(in.axis("Mouse X")) * sx * 0.1f);
    // Pitch is clamped where yaw wraps around. At sensitivity 3, a movement of 10 lowers the pitch
    // by 3 degrees.
    pitch_ = clampf(pitch_ - finiteOr(in.axis("Mouse Y")) * sy * 0.1f, minPitch, maxPitch);
  }
  // Runs while locked too, so the camera keeps following a moving target.
  place();
}

void ThirdPersonCamera::place() {
  if (!target) return;
  const CameraState* s = currentState();
  float dist = s ? s->distance : 3.0f;
  float height = s ? s->height : 1.6f;
  Quat look = Quat::euler(pitch_, yaw_, 0.0f);
  Vec3 pivot = target->position() + Vec3{0, height, 0};
  // Stepping back along the view direction keeps the pivot centred. With the target at the origin,
  // both angles 0, height 1.6 and distance 3, the camera sits at (0, 1.6, -3).
  object().setPosition(pivot - look * Vec3::forward() * dist);
  object().setRotation(look);
}

}  // namespace kalkan
