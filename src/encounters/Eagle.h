#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class NavAgent;

// A bird that keeps flying to `Destination` (re-aimed every 0.1 s, from 1 s after
// start) and turns towards it. Arrows that reach it are removed. Without a destination
// it does nothing.
class Eagle : public Component {
 public:
  static void describe(Describer<Eagle>& d);
  void onStart() override;
  void onZoneEnter(Collider& other) override;
  void onContact(Contact& c) override;

  void BotAI();
  void ChageDestination(SceneObject* target);
  static float Distance(const Vec3& a, const Vec3& b) { return distance(a, b); }

  Ref<SceneObject> Destination;
  float rotationSpeed = 10.0f;

 private:
  void removeArrow(SceneObject& other);
  Ref<NavAgent> agent;
};

}  // namespace kalkan
