#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class ClipPlayer;
class NavAgent;

// A deer that flees from the hero. Its object carries a NavAgent, a ClipPlayer (clip
// player) with the `run`, `idle` and `dead` clips, the kit's HealthController (whose
// events the scene binds to HitedRun and Dead), a CapsuleShape, and two children
// "Sag" and "Sol" with trigger sensors driven by ColDetect.
//
// The run or idle look is decided only at refresh moments (Yenile): sensor contacts,
// flights, bolts and the refreshes each of these schedules. A dead deer ignores every
// operation, loses its capsule after 0.4 s and keeps only its still body after 2 s.
class Geyik : public Component {
 public:
  static constexpr float kFleeOffset = 8.0f;
  static constexpr float kBoltX = 25.0f;
  static constexpr float kBoltZ = 45.0f;
  static constexpr float kCrossFade = 0.3f;

  static void describe(Describer<Geyik>& d);
  void onStart() override;

  void Yenile();
  void Idle();
  void Run();
  void HitedRun();
  void Sag();
  void Sol();
  void Dead();
  void DestroyCapsule();
  void Destroy();

  // Settings: clip names on the deer's own clip player.
  std::string run = "Run";
  std::string idle = "Idle";
  std::string dead = "Dead";
  bool die = false;

  // Flights begun (sensor flights and bolts), for whoever watches the level.
  int flights() const { return flights_; }

 private:
  void take();
  void flee(float dz);
  void refreshes(bool bolt);

  Ref<ClipPlayer> anim;
  Ref<NavAgent> agent;
  int flights_ = 0;
};

// A trigger sensor of a deer (its children "Sag" and "Sol"): any collider entering or
// staying refreshes the parent deer; the hero (named or tagged "Player") also makes it
// flee left when `sol` is set and then right when `sag` is set.
class ColDetect : public Component {
 public:
  static void describe(Describer<ColDetect>& d);
  void onZoneEnter(Collider& other) override { touch(other); }
  void onZoneStay(Collider& other) override { touch(other); }

  bool sag = false;
  bool sol = false;

 private:
  void touch(Collider& other);
};

}  // namespace kalkan
