#pragma once
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// An on-screen joystick of the virtual-joystick package. It reads kDynamicKey once, when
// it is created: any value but 0 gives the dynamic mode, 0 the fixed one. The game's
// settings write the key.
//
// A touch that begins inside its movement area (fractions of the screen) takes the
// stick; while held, the axes read the touch's offset from the stick's centre over
// `radius` pixels, clamped to the unit circle, and go back to 0 when it lifts. In the
// dynamic mode the stick (`handle`) is hidden until such a touch and is placed at the
// touch point; in the fixed mode it stays visible at `center`. Without a touch on it,
// it leaves the axes alone, so other drivers may set them.
class VirtualJoystick : public Component {
 public:
  static constexpr SavedKey kDynamicKey{"DinamikJoystikAcik"};

  static void describe(Describer<VirtualJoystick>& d);

  void onCreate() override;
  void onUpdate() override;
  void onDeactivate() override;

  bool dynamic() const { return dynamic_; }
  Vec2 stickAt() const { return center_; }
  bool held() const { return finger_ >= 0; }

  // Settings.
  Ref<SceneObject> handle;
  Vec2 areaMin{0.0f, 0.0f};
  Vec2 areaMax{0.5f, 1.0f};
  Vec2 center{200.0f, 200.0f};  // pixels, where the fixed stick stands
  float radius = 100.0f;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";

 private:
  void letGo();
  void showHandle(bool on);

  bool dynamic_ = true;
  Vec2 center_;
  int finger_ = -1;
};

}  // namespace kalkan
