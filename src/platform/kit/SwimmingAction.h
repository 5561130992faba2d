#pragma once
#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Collider;

// The hero's swimming: on while the hero's colliders touch water, a trigger whose
// object is named "Water" or sits on the layer "Water". Several water triggers count
// as one body of water; water that vanishes or is switched off while the hero is in it
// counts as left (checked every frame, since that ends contacts without an exit).
// Disabling the action stops swimming silently, without hooks or events.
//
// Entering: swimming turns on, then the engine's enterWater hook runs, then onEnterWater.
// Leaving: swimming turns off, then the exitWater hook, then onExitWater.
// dive() raises onDive while swimming, unless the canDive hook says no.
class SwimmingAction : public Component {
 public:
  // The game's hooks, one set per engine; any may be empty.
  struct Hooks {
    explicit Hooks(Engine&) {}
    std::function<void(SwimmingAction&)> enterWater;
    std::function<void(SwimmingAction&)> exitWater;
    std::function<bool(SwimmingAction&)> canDive;
  };
  static Hooks& hooks(Engine& engine);
  static bool isWater(const SceneObject& o);

  static void describe(Describer<SwimmingAction>& d);

  void onZoneEnter(Collider& other) override;
  void onZoneLeave(Collider& other) override;
  void onUpdate() override;
  void onDeactivate() override;

  bool isSwimming() const { return swimming_; }
  void dive();
  void Dive() { dive(); }

  // Settings. theAM: the scene's arrow counter, for the game's hooks.
  Ref<Component> theAM;
  Event onEnterWater;
  Event onExitWater;
  Event onDive;

 private:
  void setSwimming(bool on);
  std::vector<Ref<Collider>> waters_;
  bool swimming_ = false;
};

}  // namespace kalkan
