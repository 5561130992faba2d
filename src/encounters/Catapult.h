#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Animator;
class Renderer;

// A siege engine. UseCatapult wakes the animator; 3 s later the payload hops to the
// loading point (1.1 s); 3 s after it lands the "Shot" trigger is set, and 0.1 s later
// the payload flies in a high arc (5 s) to the centre of the target's box. finalEvent
// fires as the shot leaves, 7.2 s after UseCatapult. It can be used again.
class Catapult : public Component {
 public:
  static constexpr float kPayloadDelay = 3.0f;
  static constexpr float kLoadSeconds = 1.1f;
  static constexpr float kAttackDelay = 3.0f;
  static constexpr float kShotDelay = 0.1f;
  static constexpr float kFlightSeconds = 5.0f;
  static constexpr float kFlightHeight = 15.0f;

  static void describe(Describer<Catapult>& d);
  void onStart() override;

  void UseCatapult();
  void Payload();
  void Attack();
  void PayloadParabol();

  Ref<Renderer> targetTransform;
  Ref<SceneObject> payload;
  Ref<SceneObject> loadingTransform;
  Event finalEvent;

  int shots() const { return shots_; }

 private:
  Ref<Animator> animator;
  int shots_ = 0;
};

}  // namespace kalkan
