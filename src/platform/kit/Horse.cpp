/*
 * Seats the hero on a horse and tracks whether the horse is in water. mount and dismount update
 * rider_ and mounted_, tell the hero through setMount, and raise their events last. The zone
 * callbacks keep the touched water colliders in waters_, and setSwimming raises an event only when
 * the state flips.
 */
#include "platform/kit/Horse.h"

#include <algorithm>

#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void Horse::describe(Describer<Horse>& d) {
  d.field("speed", &Horse::speed)
      .field("saddleHeight", &Horse::saddleHeight)
      .field("dismountOffset", &Horse::dismountOffset)
      .field("mountRange", &Horse::mountRange)
      .field("onMount", &Horse::onMount)
      .field("onDismount", &Horse::onDismount)
      .field("onStartSwimming", &Horse::onStartSwimming)
      .field("onStopSwimming", &Horse::onStopSwimming)
      .state("mounted", &Horse::mounted_)
      .state("swimming", &Horse::swimming_)
      .op("Mount", &Horse::Mount)
      .op("Dismount", &Horse::Dismount);
}

bool Horse::mount() {
  PlayerCharacter* hero = engine().findFirst<PlayerCharacter>();
  return hero && mount(*hero);
}

bool Horse::mount(PlayerCharacter& hero) {
  if (!running() || rider_ || hero.isDead() || hero.isMounted()) return false;
  if (mountRange > 0.0f && distance(hero.object().position(), object().position()) > mountRange) return false;
  rider_ = &hero;
  mounted_ = true;
  hero.setMount(this);
  // Clears input left over from walking, which would otherwise move the horse at once.
  hero.setMoveInput({});
  seat(hero);
  onMount.invoke();
  return true;
}

void Horse::dismount() {
  PlayerCharacter* hero = rider_.tryGet();
  // mounted_ is asked rather than rider_, because after a rider has vanished the saddle must still
  // be freed and onDismount raised. Both are cleared before the event, so a listener calling
  // dismount again changes nothing.
  bool was = mounted_;
  rider_.reset();
  mounted_ = false;
  if (!was) return;
  if (hero) {
    hero->setMount(nullptr);
    hero->setMoveInput({});
    Vec3 p = object().toWorld(dismountOffset);
    // The offset turns with the horse, but the height is the horse's own, so a tilted horse does
    // not set the hero down higher or lower.
    p.y = object().position().y;
    hero->object().setPosition(p);
  }
  onDismount.invoke();
}

void Horse::seat(PlayerCharacter& hero) {
  hero.object().setPosition(object().position() + Vec3{0, saddleHeight, 0});
  hero.object().setRotation(object().rotation());
}

void Horse::onUpdate() {
  // A rider that vanished leaves an empty saddle.
  if (mounted_ && !rider_) dismount();
  if (!waters_.empty()) {
    // Swimming also ends when the last water is destroyed or leaves the physics world, without
    // waiting for onZoneLeave.
    std::erase_if(waters_, [](const Ref<Collider>& w) { return !w || !w->inWorld(); });
    if (waters_.empty()) setSwimming(false);
  }
}

// Silent, as this also runs while the scene is torn down: the rider just stands.
void Horse::onDeactivate() {
  if (PlayerCharacter* hero = rider_.tryGet()) hero->setMount(nullptr);
  rider_.reset();
  mounted_ = false;
  waters_.clear();
  swimming_ = false;
}

void Horse::onZoneEnter(Collider& other) {
  if (!running() || !other.isTrigger || other.object().layer() != layerIndex("Water")) return;
  for (auto& w : waters_)
    if (w.tryGet() == &other) return;
  waters_.push_back(&other);
  setSwimming(true);
}

void Horse::onZoneLeave(Collider& other) {
  std::erase_if(waters_, [&](const Ref<Collider>& w) { return !w || w.tryGet() == &other; });
  // With two overlapping waters, leaving one keeps the horse swimming until the other is left too.
  if (waters_.empty()) setSwimming(false);
}

void Horse::setSwimming(bool on) {
  if (on == swimming_) return;
  swimming_ = on;
  (on ? onStartSwimming : onStopSwimming).invoke();
}

}  // namespace kalkan
