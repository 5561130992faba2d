#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// Glides the menu camera to its mount: every frame a fixed tenth of the way (whatever
// the frame time), and its rotation `speedFactor` of the way round.
class MenuCamControl : public Component {
 public:
  static constexpr float kMoveFraction = 0.1f;

  static void describe(Describer<MenuCamControl>& d);
  void onStart() override { lastPosition = object().position(); }
  void onUpdate() override;

  Ref<SceneObject> currentMount;
  float speedFactor = 0.1f;
  float zoomFactor = 1.0f;

 private:
  void setMount(SceneObject* mount) { currentMount = mount; }
  Vec3 lastPosition;
};

// Turns its object (the hero's stand) while a swipe that began on a "Player" collider
// moves: by minus the swipe's horizontal pixels, in degrees about its own vertical axis.
class RotatePlayer : public Component {
 public:
  static void describe(Describer<RotatePlayer>& d);
  void onUpdate() override;

  bool rotatable = false;
  float rotatespeed = 10.0f;
};

// Turns its object about its own up axis while a pointer press that began on it is
// held, by the pointer's horizontal movement.
class RotateObject : public Component {
 public:
  static void describe(Describer<RotateObject>& d);
  void onUpdate() override;

  float rotSpeed = 2.0f;
};

}  // namespace kalkan
