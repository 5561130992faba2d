#pragma once
#include "platform/kit/CameraStateList.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The kit's third-person camera: orbits its target at the distance and height of the
// current camera state; dragging the pointer ("Mouse X"/"Mouse Y") turns it, scaled by
// the state's sensitivities. The hero's movement is read relative to its yaw.
class ThirdPersonCamera : public Component {
 public:
  static void describe(Describer<ThirdPersonCamera>& d);

  void onStart() override;
  void onAfterUpdate() override;

  // Back behind the target, level pitch.
  void resetAngle();
  void ResetAngle() { resetAngle(); }
  // The state the camera reads, by index into the state list (kept in range).
  void setState(int index);
  const CameraState* currentState() const;
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  void setLocked(bool on) { locked_ = on; }

  // Settings.
  Ref<SceneObject> target;
  Ref<CameraStateList> cameraStateList;
  float defaultPitch = 10.0f;
  float minPitch = -40.0f;
  float maxPitch = 70.0f;

 private:
  void place();
  int stateIndex_ = 0;
  float yaw_ = 0.0f;
  float pitch_ = 10.0f;
  bool locked_ = false;
};

}  // namespace kalkan
