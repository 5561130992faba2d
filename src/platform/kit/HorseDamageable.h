#pragma once
#include <functional>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The horse kit's damageable part. Its SwimEnter and SwimExit operations are what the
// scene data binds to the horse starting and stopping to swim; each records the state
// and runs the game's hook of the engine (either may be empty).
class HorseDamageable : public Component {
 public:
  struct Hooks {
    explicit Hooks(Engine&) {}
    std::function<void(HorseDamageable&)> swimEnter;
    std::function<void(HorseDamageable&)> swimExit;
  };
  static Hooks& hooks(Engine& engine);

  static void describe(Describer<HorseDamageable>& d);

  void SwimEnter();
  void SwimExit();
  bool isSwimming() const { return swimming_; }

 private:
  bool swimming_ = false;
};

}  // namespace kalkan
