#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Animator;

// The character kit's bow control: the hero's bow and the animator that draws it. The
// weapon handling resets that animator after a dismount. `animator` defaults to the
// Animator on this object or below it.
class BowControl : public Component {
 public:
  static void describe(Describer<BowControl>& d);
  void onCreate() override;

  Animator* getAnimator() const { return animator.tryGet(); }

  Ref<Animator> animator;
};

}  // namespace kalkan
