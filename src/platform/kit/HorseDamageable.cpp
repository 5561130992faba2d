/*
 * Records whether the horse swims and passes each change on to one set of callbacks per engine.
 * The flag is written before the hook runs, so a hook that asks isSwimming() gets the new answer.
 */
#include "platform/kit/HorseDamageable.h"

#include "platform/scene/Engine.h"

namespace kalkan {

HorseDamageable::Hooks& HorseDamageable::hooks(Engine& engine) { return engine.module<Hooks>(); }

void HorseDamageable::describe(Describer<HorseDamageable>& d) {
  d.state("swimming", &HorseDamageable::swimming_)
      .op("SwimEnter", &HorseDamageable::SwimEnter)
      .op("SwimExit", &HorseDamageable::SwimExit);
}

void HorseDamageable::SwimEnter() {
  swimming_ = true;
  if (auto& h = hooks(engine()).swimEnter) h(*this);
}

void HorseDamageable::SwimExit() {
  swimming_ = false;
  if (auto& h = hooks(engine()).swimExit) h(*this);
}

}  // namespace kalkan
