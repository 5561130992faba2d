#pragma once
#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Animator;
class PlayerCharacter;

// The horse kit's bow: shoots the rider's arrows from the saddle. The rider's shot
// while riding a horse that has one goes through shoot(). `animator` defaults to the
// Animator on this object or below it; the weapon handling resets it after a dismount.
class HorseBow : public Component {
 public:
  static void describe(Describer<HorseBow>& d);
  void onCreate() override;

  Animator* getAnimator() const { return animator.tryGet(); }
  // An arrow along the horse's forward from above the rider's head height.
  void shoot(PlayerCharacter& rider, float damage);

  Ref<Animator> animator;
  float arrowSpeed = 40.0f;
  float arrowRange = 60.0f;
  float shootHeight = 2.6f;
  Template arrowTemplate;
  Event onShot;
};

}  // namespace kalkan
