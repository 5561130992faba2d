/*
 * Each frame turns joystick axes and virtual buttons into orders for the hero on the same object,
 * then picks the camera state that matches what the hero is doing. The hero and, if none was set,
 * the camera are looked up in onStart; either may be missing, so the code tests for null before
 * using them. While input is locked or the hero is dead, still() replaces the orders and the
 * camera state stays as it was.
 */
#include "platform/kit/PlayerInputController.h"

#include "platform/input/Input.h"
#include "platform/kit/CameraStateList.h"
#include "platform/kit/HudMessage.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/ThirdPersonCamera.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void PlayerInputController::describe(Describer<PlayerInputController>& d) {
  d.field("tpCamera", &PlayerInputController::tpCamera)
      .field("hudMessage", &PlayerInputController::hudMessage)
      .field("horizontalAxis", &PlayerInputController::horizontalAxis)
      .field("verticalAxis", &PlayerInputController::verticalAxis)
      .field("attackButton", &PlayerInputController::attackButton)
      .field("strongAttackButton", &PlayerInputController::strongAttackButton)
      .field("aimButton", &PlayerInputController::aimButton)
      .state("inputLocked", &PlayerInputController::locked_)
      .op("LockInput", &PlayerInputController::LockInput)
      .op("UnlockInput", &PlayerInputController::UnlockInput)
      .op("ResetCameraAngle", &PlayerInputController::ResetCameraAngle)
      .op("ShowMessage", &PlayerInputController::ShowMessage);
}

PlayerCharacter* PlayerInputController::character() const {
  // Falls back to a fresh lookup when the cached reference is empty, for instance before onStart
  // has run.
  return character_ ? character_.get() : object().component<PlayerCharacter>();
}

void PlayerInputController::onStart() {
  character_ = object().component<PlayerCharacter>();
  if (!tpCamera) tpCamera = engine().findFirst<ThirdPersonCamera>();
}

void PlayerInputController::still() {
  if (PlayerCharacter* c = character()) {
    c->setMoveInput({});
    c->setAiming(false);
  }
}

void PlayerInputController::onDeactivate() { still(); }

void PlayerInputController::lockInput() {
  locked_ = true;
  if (tpCamera) tpCamera->setLocked(true);
  still();
}

void PlayerInputController::unlockInput() {
  locked_ = false;
  if (tpCamera) tpCamera->setLocked(false);
}

void PlayerInputController::resetCameraAngle() {
  if (tpCamera) tpCamera->resetAngle();
}

HudMessage& PlayerInputController::messageDisplay() {
  // The result is stored in hudMessage, so the search and the creation are not repeated while that
  // display exists.
  if (!hudMessage) hudMessage = engine().findFirst<HudMessage>(true);
  if (!hudMessage) hudMessage = object().addComponent<HudMessage>();
  return *hudMessage;
}

void PlayerInputController::showMessage(const std::string& text, float seconds) {
  messageDisplay().showMessage(text, seconds);
}

void PlayerInputController::showMessage(const std::string& text) { messageDisplay().showMessage(text); }

void PlayerInputController::onUpdate() {
  PlayerCharacter* c = character();
  if (!c) return;
  if (locked_ || c->isDead()) {
    still();
    return;
  }
  Input& in = engine().module<Input>();
  Vec3 stick{in.axis(horizontalAxis), 0.0f, in.axis(verticalAxis)};
  // Yaw alone is used, so looking up or down does not tilt the movement off the XZ plane. At yaw
  // 180 a stick of (0, 0, 1) becomes (0, 0, -1).
  if (ThirdPersonCamera* cam = tpCamera.get()) stick = Quat::euler(0.0f, cam->yaw(), 0.0f) * stick;
  c->setMoveInput(stick);
  // Aiming is set before the attack below, because it decides whether a bow shoots on this same
  // frame.
  c->setAiming(in.buttonHeld(aimButton));
  if (in.buttonPressed(attackButton) || in.buttonPressed(strongAttackButton)) c->attack();
  if (ThirdPersonCamera* cam = tpCamera.get()) {
    int state = CameraStateList::Default;
    // The order is the priority: riding beats swimming, and swimming beats aiming on foot.
    if (c->isMounted()) state = c->isAiming() ? CameraStateList::HorseAiming : CameraStateList::Horse;
    else if (c->isSwimming()) state = CameraStateList::Swimming;
    else if (c->isAiming()) state = CameraStateList::Aiming;
    cam->setState(state);
  }
}

}  // namespace kalkan
