/*
 * Measures the gap between two objects on a repeating timer and raises an event at either limit.
 * Follower does the work, counting each hit before it invokes the matching event. Only the two
 * counters are kept between ticks.
 */
#include "encounters/FollowSteahlt.h"

#include "platform/scene/Engine.h"

namespace kalkan {

void FollowSteahlt::describe(Describer<FollowSteahlt>& d) {
  d.field("FollowingObj", &FollowSteahlt::FollowingObj, kRequired)
      .field("FollowerObj", &FollowSteahlt::FollowerObj, kRequired)
      .field("MinDist", &FollowSteahlt::MinDist)
      .field("MaxDist", &FollowSteahlt::MaxDist)
      .field("ArrivedMinDistance", &FollowSteahlt::ArrivedMinDistance)
      .field("ArrivedMaxDistance", &FollowSteahlt::ArrivedMaxDistance)
      .state("tooFar", &FollowSteahlt::tooFar_)
      .state("tooClose", &FollowSteahlt::tooClose_)
      .op("Follower", &FollowSteahlt::Follower)
      .op("Destroy", &FollowSteahlt::Destroy);
}

void FollowSteahlt::onStart() { scheduleRepeating(&FollowSteahlt::Follower, 3.0f, 0.35f); }

void FollowSteahlt::Follower() {
  SceneObject* a = FollowingObj.tryGet();
  SceneObject* b = FollowerObj.tryGet();
  if (!a || !b) return;
  const float d = distance(a->position(), b->position());
  // A handler of the first event may destroy this component, so the Ref is tested before any
  // member is read again.
  Ref<FollowSteahlt> self(this);
  // Both limits are inclusive: with MinDist 3 and MaxDist 10, a gap of 10 is too far, 3 is too
  // close and 6.5 fires nothing.
  if (d >= static_cast<float>(MaxDist)) {
    ++tooFar_;
    changed();
    ArrivedMaxDistance.invoke();
  }
  if (!self) return;
  if (d <= static_cast<float>(MinDist)) {
    ++tooClose_;
    changed();
    ArrivedMinDistance.invoke();
  }
}

// Removes the whole object that carries this component, not just the component.
void FollowSteahlt::Destroy() { engine().destroy(&object()); }

}  // namespace kalkan
