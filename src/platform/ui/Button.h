#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"

namespace kalkan {

template <class T>
class Describer;

// A pressable button.
class Button : public Component {
 public:
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // A tap: runs onClick only when the button is interactable, enabled and its object
  // active in the hierarchy. False when it did nothing.
  bool click();

  Event onClick;

  static void describe(Describer<Button>& d);

 private:
  bool interactable_ = true;
};

}  // namespace kalkan
