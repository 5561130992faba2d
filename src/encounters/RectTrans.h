#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// On the on-screen controls panel (the cutscene camera finds the panel by it). On a
// nearly square screen (aspect 1.51 or less) it stretches the panel over its parent,
// moves the joystick "Analog" to (100, 0) and the enemy display to (0, -100), once, as
// the panel is loaded and before anything starts.
class RectTrans : public Component {
 public:
  static constexpr double kWideAspect = 1.51;

  static void describe(Describer<RectTrans>& d);

  void onCreate() override;

  Ref<SceneObject> Enemy;

 private:
  Ref<SceneObject> Analog;
};

}  // namespace kalkan
