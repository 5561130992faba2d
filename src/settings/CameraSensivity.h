#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class CameraStateList;
class Slider;
class Text;

// The camera's turning sensitivity from a slider, stored as kKey (4 on the first start,
// marked by kOpened) and saved on every change. On foot and on horseback (states 0 and 4)
// the camera turns by the slider's value; aiming and zoomed (states 2, 5, 6) by a sixth.
class CameraSensivity : public Component {
 public:
  static constexpr SavedKey kKey{"CameraSensitivity", SavedKind::PlainFloat};
  static constexpr SavedKey kOpened{"SensitivityOpened"};
  static constexpr float kFirstValue = 4.0f;
  static constexpr float kAimingShare = 6.0f;

  static void describe(Describer<CameraSensivity>& d);
  void onStart() override;
  // The argument is the slider's event value; the slider's own value is what counts.
  void CameraSensivityControl(float cameraSensivityControl);

  // The platform's default text of a float: the shortest decimal that reads back the same.
  static std::string floatText(float v);

  Ref<Slider> sensivitySlider;
  Ref<CameraStateList> cameraState;
  Ref<Text> currentSensivityText;

 private:
  void showValue();
};

}  // namespace kalkan
