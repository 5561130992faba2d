#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"

namespace kalkan {

template <class T>
class Describer;

// An on/off switch. Listeners hear the new state only when it changed.
class Toggle : public Component {
 public:
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // A tap: flips the state when interactable and shown; false when it did nothing.
  bool click();

  EventOf<bool> onValueChanged;

  static void describe(Describer<Toggle>& d);

 private:
  bool isOn_ = false;
  bool interactable_ = true;
};

}  // namespace kalkan
