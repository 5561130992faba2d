/*
 * Turns one finger into two axis values. finger_ holds the id of the finger that has the stick, or
 * -1 when it is free. onUpdate first looks for a finger to take, then in the same call follows it
 * and writes the axes; letGo frees the stick on lift and on deactivation. center_ is the live
 * centre in pixels, kept apart from the setting `center` because the dynamic mode moves it.
 */
#include "platform/input/VirtualJoystick.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/scene/Screen.h"

namespace kalkan {

void VirtualJoystick::describe(Describer<VirtualJoystick>& d) {
  d.field("handle", &VirtualJoystick::handle)
      .field("areaMin", &VirtualJoystick::areaMin)
      .field("areaMax", &VirtualJoystick::areaMax)
      .field("center", &VirtualJoystick::center)
      .field("radius", &VirtualJoystick::radius)
      .field("horizontalAxis", &VirtualJoystick::horizontalAxis)
      .field("verticalAxis", &VirtualJoystick::verticalAxis)
      .state("dynamic", &VirtualJoystick::dynamic_)
      .state("stickAt", &VirtualJoystick::center_)
      .state("finger", &VirtualJoystick::finger_);
}

void VirtualJoystick::onCreate() {
  // Read once: a change of the switch shows in the next scene.
  dynamic_ = engine().prefs().getInt(kDynamicKey) != 0;
  engine().module<Input>().setJoystickDynamic(dynamic_);
  center_ = center;
  showHandle(!dynamic_);
}

void VirtualJoystick::showHandle(bool on) {
  if (SceneObject* h = handle.tryGet()) h->setActive(on);
}

void VirtualJoystick::letGo() {
  // Without a held finger the axes may belong to another driver, so deactivating a free stick must
  // not zero them.
  if (finger_ < 0) return;
  finger_ = -1;
  Input& in = engine().module<Input>();
  in.setAxis(horizontalAxis, 0.0f);
  in.setAxis(verticalAxis, 0.0f);
  if (dynamic_) showHandle(false);
}

void VirtualJoystick::onDeactivate() { letGo(); }

void VirtualJoystick::onUpdate() {
  Input& in = engine().module<Input>();
  if (finger_ < 0) {
    const Screen& s = engine().module<Screen>();
    const Vec2 size{static_cast<float>(s.width()), static_cast<float>(s.height())};
    for (std::size_t i = 0; i < in.touchCount(); ++i) {
      const Touch t = in.touch(static_cast<std::ptrdiff_t>(i));
      if (t.phase != TouchStage::Began) continue;
      // Touch positions are in pixels, the area in fractions: on a screen 800 pixels wide, x = 300
      // gives 0.375, inside the default 0 to 0.5.
      const Vec2 f{t.position.x / size.x, t.position.y / size.y};
      if (f.x < areaMin.x || f.x > areaMax.x || f.y < areaMin.y || f.y > areaMax.y) continue;
      finger_ = t.fingerId;
      if (dynamic_) {
        center_ = t.position;
        showHandle(true);
      }
      break;
    }
    if (finger_ < 0) return;
  }
  Touch t;
  for (std::size_t i = 0; i < in.touchCount(); ++i)
    if (in.touch(static_cast<std::ptrdiff_t>(i)).fingerId == finger_) t = in.touch(static_cast<std::ptrdiff_t>(i));
  if (t.fingerId != finger_ || t.phase == TouchStage::Ended || t.phase == TouchStage::Canceled) {
    letGo();
    return;
  }
  // With radius 100, a touch (300, 400) pixels from the centre gives (3, 4), length 5, and is cut
  // to (0.6, 0.8). A radius of 0 gives a length that is not finite, which reads as a centred
  // stick.
  Vec2 off{(t.position.x - center_.x) / radius, (t.position.y - center_.y) / radius};
  const float len = std::sqrt(off.x * off.x + off.y * off.y);
  if (!std::isfinite(len)) off = {};
  else if (len > 1.0f) off = {off.x / len, off.y / len};
  in.setAxis(horizontalAxis, off.x);
  in.setAxis(verticalAxis, off.y);
}

}  // namespace kalkan
