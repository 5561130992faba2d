/*
 * Holds a switch's state; a tap goes through setIsOn(), so listeners hear it too.
 */
#include "platform/ui/Toggle.h"

#include "platform/reflect/Registry.h"

namespace kalkan {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  // Invoked after the store, so a listener reading isOn() sees the new state.
  onValueChanged.invoke(isOn_);
}

bool Toggle::click() {
  if (!interactable_ || !running()) return false;
  setIsOn(!isOn_);
  return true;
}

void Toggle::describe(Describer<Toggle>& d) {
  d.field("isOn", &Toggle::isOn_)
      .field("interactable", &Toggle::interactable_)
      .field("onValueChanged", &Toggle::onValueChanged);
}

}  // namespace kalkan
