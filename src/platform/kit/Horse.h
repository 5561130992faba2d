#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Collider;
class PlayerCharacter;

// The horse kit's mount. mount() seats the scene's hero in the saddle: from then on the
// hero's movement input moves the horse (at the horse's speed) and the hero rides at the
// saddle height above it; dismount() puts the hero down beside the horse. Neither is
// parented to the other, so removing one never removes the other.
//
// The horse swims while it touches a trigger on the layer "Water" (the weapon handling
// moves the level's water there while the hero rides), raising onStartSwimming and
// onStopSwimming.
class Horse : public Component {
 public:
  static void describe(Describer<Horse>& d);

  void onZoneEnter(Collider& other) override;
  void onZoneLeave(Collider& other) override;
  void onUpdate() override;
  void onDeactivate() override;

  // False (nothing happens) when the hero is missing, dead, already riding, out of
  // mountRange, or the horse is taken.
  bool mount();
  bool mount(PlayerCharacter& rider);
  void dismount();
  PlayerCharacter* rider() const { return rider_.tryGet(); }
  bool isSwimming() const { return swimming_; }
  // Puts the rider in the saddle (the hero calls this after moving the horse).
  void seat(PlayerCharacter& rider);

  void Mount() { mount(); }
  void Dismount() { dismount(); }

  // Settings.
  float speed = 7.0f;
  float saddleHeight = 1.2f;
  Vec3 dismountOffset{1.2f, 0.0f, 0.0f};  // in the horse's own axes
  float mountRange = 0.0f;                 // 0: any distance
  Event onMount;
  Event onDismount;
  Event onStartSwimming;
  Event onStopSwimming;

 private:
  void setSwimming(bool on);
  Ref<PlayerCharacter> rider_;
  std::vector<Ref<Collider>> waters_;
  bool swimming_ = false;
  bool mounted_ = false;
};

}  // namespace kalkan
