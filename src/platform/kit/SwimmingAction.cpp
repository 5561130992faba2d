/*
 * Keeps a list of the water triggers the hero is touching and derives swimming from whether that
 * list is empty. Contacts add and remove entries, and onUpdate drops waters that have gone without
 * a leave contact. Changes pass through setSwimming, which runs hooks and events on a real change;
 * onDeactivate bypasses it to stay silent.
 */
#include "platform/kit/SwimmingAction.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Engine.h"

namespace kalkan {

SwimmingAction::Hooks& SwimmingAction::hooks(Engine& engine) { return engine.module<Hooks>(); }

bool SwimmingAction::isWater(const SceneObject& o) {
  return o.name() == "Water" || o.layer() == layerIndex("Water");
}

void SwimmingAction::describe(Describer<SwimmingAction>& d) {
  d.field("theAM", &SwimmingAction::theAM)
      .field("onEnterWater", &SwimmingAction::onEnterWater)
      .field("onExitWater", &SwimmingAction::onExitWater)
      .field("onDive", &SwimmingAction::onDive)
      .state("swimming", &SwimmingAction::swimming_)
      .op("Dive", &SwimmingAction::Dive);
}

void SwimmingAction::onZoneEnter(Collider& other) {
  // Contacts reach disabled components too; a switched-off action ignores them.
  if (!running() || !other.isTrigger || !isWater(other.object())) return;
  // A water already listed is not added twice, so one removal is enough to forget it.
  for (auto& w : waters_)
    if (w.tryGet() == &other) return;
  waters_.push_back(&other);
  setSwimming(true);
}

void SwimmingAction::onZoneLeave(Collider& other) {
  std::erase_if(waters_, [&](const Ref<Collider>& w) { return !w || w.tryGet() == &other; });
  if (waters_.empty()) setSwimming(false);
}

void SwimmingAction::onUpdate() {
  if (waters_.empty()) return;
  std::erase_if(waters_, [](const Ref<Collider>& w) { return !w || !w->inWorld(); });
  if (waters_.empty()) setSwimming(false);
}

// Silent: this also runs while the scene is torn down, when the game's hooks must not.
void SwimmingAction::onDeactivate() {
  waters_.clear();
  swimming_ = false;
}

void SwimmingAction::setSwimming(bool on) {
  if (on == swimming_) return;
  // The flag changes before the hooks run, so a hook that asks isSwimming() sees the new state.
  swimming_ = on;
  Hooks& h = hooks(engine());
  if (on) {
    if (h.enterWater) h.enterWater(*this);
    onEnterWater.invoke();
  } else {
    if (h.exitWater) h.exitWater(*this);
    onExitWater.invoke();
  }
}

void SwimmingAction::dive() {
  if (!swimming_) return;
  Hooks& h = hooks(engine());
  // An empty canDive hook means the dive is allowed.
  if (h.canDive && !h.canDive(*this)) return;
  onDive.invoke();
}

}  // namespace kalkan
