/*
 * Turns zone contacts into blows. Entering and staying both go through victim, which narrows a
 * collider down to a living target, and strike, which deals the damage, counts it and notes the
 * time in recent_ for onZoneStay to check.
 */
#include "platform/kit/HitBox.h"

#include <algorithm>

#include "platform/kit/HealthController.h"
#include "platform/physics/BoxShape.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void HitBox::describe(Describer<HitBox>& d) {
  d.field("damage", &HitBox::damage)
      .field("targetTag", &HitBox::targetTag)
      .field("repeatEvery", &HitBox::repeatEvery)
      .field("onHit", &HitBox::onHit)
      .state("hits", &HitBox::hits_)
      .state("kills", &HitBox::kills_);
}

void HitBox::onCreate() { box_ = object().component<BoxShape>(); }

HealthController* HitBox::victim(Collider& other) const {
  BoxShape* box = box_.get();
  if (!box || !box->inWorld() || &other == box) return nullptr;
  SceneObject& o = other.object();
  if (&o == &object() || !o.hasTag(targetTag)) return nullptr;
  // Contacts reach every component of the object: make sure it is the box that touches.
  if (!box->bounds().overlaps(other.bounds(), 0.05f)) return nullptr;
  HealthController* h = o.findAbove<HealthController>();
  return h && !h->isDead() ? h : nullptr;
}

void HitBox::strike(HealthController& h) {
  // Held through a Ref, since the blow can run listeners that destroy the object before onHit is
  // raised.
  Ref<SceneObject> struck(&h.object());
  h.takeHit(damage, &object());
  ++hits_;
  if (h.isDead()) {
    ++kills_;
    changed();
  }
  // Drops vanished targets and this target's older entry, so recent_ holds at most one time per
  // target.
  std::erase_if(recent_, [&](const Recent& r) { return !r.who || r.who.tryGet() == &h; });
  recent_.push_back({&h, engine().clock().time()});
  onHit.invoke(struck.tryGet());
}

void HitBox::onZoneEnter(Collider& other) {
  if (HealthController* h = victim(other)) strike(*h);
}

void HitBox::onZoneStay(Collider& other) {
  if (repeatEvery <= 0.0f) return;
  HealthController* h = victim(other);
  if (!h) return;
  double now = engine().clock().time();
  // With repeatEvery 0.5 and a blow at 2.0, the next falls due at 2.5; the 1e-6 margin absorbs
  // rounding.
  for (const Recent& r : recent_)
    if (r.who.tryGet() == h && now - r.at < repeatEvery - 1e-6) return;
  strike(*h);
}

}  // namespace kalkan
