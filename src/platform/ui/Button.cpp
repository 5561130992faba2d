/*
 * Turns a press into an onClick call; a refused press returns false, which clickAt reports as
 * null.
 */
#include "platform/ui/Button.h"

#include "platform/reflect/Registry.h"

namespace kalkan {

bool Button::click() {
  if (!interactable_ || !running()) return false;
  onClick.invoke();
  return true;
}

void Button::describe(Describer<Button>& d) {
  d.field("interactable", &Button::interactable_).field("onClick", &Button::onClick);
}

}  // namespace kalkan
