#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class HudMessage;
class PlayerCharacter;
class ThirdPersonCamera;

// Reads the player's input and drives the PlayerCharacter on the same object.
//
// - Joystick axes "Horizontal"/"Vertical" move the hero relative to the third-person
//   camera's yaw (Vertical is the camera's forward); without a camera, in world axes
//   (Vertical +Z, Horizontal +X).
// - The virtual buttons "RB" and "RT" strike on the frame they go down; "LT" held aims
//   (with a bow in hand).
// - The camera's state follows what the hero does (on foot, aiming, swimming, riding).
//
// Disabling the component (enabled flag) or locking input stops all of it: the hero
// stands still, does not strike, and the camera does not turn. A dead hero gets no
// input either.
class PlayerInputController : public Component {
 public:
  static void describe(Describer<PlayerInputController>& d);

  void onStart() override;
  void onUpdate() override;
  void onDeactivate() override;

  void lockInput();
  void unlockInput();
  void setLockAllInput(bool on) { on ? lockInput() : unlockInput(); }
  bool isInputLocked() const { return locked_; }
  void resetCameraAngle();
  // The on-screen message display: the one set, else the scene's, else one made on this
  // object.
  HudMessage& messageDisplay();
  void showMessage(const std::string& text, float seconds);
  void showMessage(const std::string& text);
  PlayerCharacter* character() const;
  ThirdPersonCamera* camera() const { return tpCamera.get(); }

  // Operations for scene data.
  void LockInput() { lockInput(); }
  void UnlockInput() { unlockInput(); }
  void ResetCameraAngle() { resetCameraAngle(); }
  void ShowMessage(std::string text) { showMessage(text); }

  // Settings.
  Ref<ThirdPersonCamera> tpCamera;
  Ref<HudMessage> hudMessage;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string attackButton = "RB";
  std::string strongAttackButton = "RT";
  std::string aimButton = "LT";

 private:
  void still();
  bool locked_ = false;
  Ref<PlayerCharacter> character_;
};

}  // namespace kalkan
