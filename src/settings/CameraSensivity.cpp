/*
 * Turns one slider value into the mouse sensitivity of five camera states and keeps it in the
 * preferences. Start seeds the preference once, moves the slider to the stored value and runs the
 * same control method the slider uses, which reads the slider back and writes states, label and
 * preference.
 */
#include "settings/CameraSensivity.h"

#include <cstdio>
#include <cstdlib>

#include "flow/Progress.h"
#include "platform/kit/CameraStateList.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace kalkan {

std::string CameraSensivity::floatText(float v) {
  char buf[32];
  // Nine significant digits restore any finite float, so the loop finds a match by then: 2.25
  // fails at one and two digits and stops at three.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

void CameraSensivity::describe(Describer<CameraSensivity>& d) {
  d.saves(kKey)
      .saves(kOpened)
      .field("sensivitySlider", &CameraSensivity::sensivitySlider, kRequired)
      .field("cameraState", &CameraSensivity::cameraState, kRequired)
      .field("currentSensivityText", &CameraSensivity::currentSensivityText)
      .op("CameraSensivityControl", &CameraSensivity::CameraSensivityControl);
}

void CameraSensivity::onStart() {
  Prefs& prefs = engine().prefs();
  if (!isFlagSet(prefs, kOpened)) {
    prefs.setInt(kOpened, 1);
    prefs.setFloat(kKey, kFirstValue);
    prefs.save();
  }
  const float stored = prefs.getFloat(kKey);
  // Must come before the control call, which ignores its argument and saves whatever the slider
  // holds.
  if (Slider* s = sensivitySlider.get()) s->setValue(stored);
  showValue();
  CameraSensivityControl(stored);
}

void CameraSensivity::showValue() {
  Slider* s = sensivitySlider.get();
  if (Text* t = currentSensivityText.get(); t && s) t->setText(floatText(s->value()));
}

void CameraSensivity::CameraSensivityControl(float) {
  Slider* slider = sensivitySlider.get();
  if (!slider) return;
  const float s = slider->value();
  if (CameraStateList* list = cameraState.get()) {
    for (int i : {CameraStateList::Default, CameraStateList::Horse})
      if (CameraState* st = list->state(i)) st->xMouseSensitivity = st->yMouseSensitivity = s;
    // A slider at 4 gives these states about 0.67.
    for (int i : {CameraStateList::Aiming, CameraStateList::HorseAiming, CameraStateList::Zoom})
      if (CameraState* st = list->state(i)) st->xMouseSensitivity = st->yMouseSensitivity = s / kAimingShare;
  }
  showValue();
  engine().prefs().setFloat(kKey, s);
  engine().prefs().save();
}

}  // namespace kalkan
