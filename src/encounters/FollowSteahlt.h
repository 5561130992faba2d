#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// A shadowing task: every 0.35 s (from 3 s after start) compares the distance between
// the followed and the following object with MaxDist and MinDist and fires
// ArrivedMaxDistance (too far) and then ArrivedMinDistance (too close), again on every
// tick while the condition holds. Destroy() ends the watching.
class FollowSteahlt : public Component {
 public:
  static void describe(Describer<FollowSteahlt>& d);
  void onStart() override;
  void Follower();
  void Destroy();
  static float Distance(const Vec3& a, const Vec3& b) { return distance(a, b); }

  Ref<SceneObject> FollowingObj;
  Ref<SceneObject> FollowerObj;
  int MinDist = 0;
  int MaxDist = 0;
  Event ArrivedMinDistance;
  Event ArrivedMaxDistance;

  int tooFar() const { return tooFar_; }
  int tooClose() const { return tooClose_; }

 private:
  int tooFar_ = 0;
  int tooClose_ = 0;
};

}  // namespace kalkan
