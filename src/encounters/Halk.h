#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class NavAgent;

// A villager walking back and forth: from where it stands at start to `Hedef` and back,
// turning once it has arrived and stands (checked every 0.5 s from 10 s after start).
class Halk : public Component {
 public:
  static void describe(Describer<Halk>& d);
  void onStart() override;
  void Baslangic();

  Vec3 StartPos;
  Vec3 Hedef;
  // Turns taken, for whoever watches the level.
  int turns() const { return turns_; }

 private:
  Ref<NavAgent> agent;
  int turns_ = 0;
};

// A villager wandering between the children of `destinationTransforms`, chosen at
// random (the same one may come again), checked every `Speed` seconds from 1.5 s.
class Halk2 : public Component {
 public:
  static void describe(Describer<Halk2>& d);
  void onStart() override;
  void Baslangic();

  float Speed = 0.35f;
  Ref<SceneObject> destinationTransforms;
  int walks() const { return walks_; }

 private:
  void pick();
  Ref<NavAgent> agent;
  int walks_ = 0;
};

// Arrived and standing: no path pending, within the stopping distance, and not moving
// along a path. Shared by both villagers.
bool villagerStands(const NavAgent& agent);

}  // namespace kalkan
