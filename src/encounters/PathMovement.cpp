/*
 * Reads waypoints from scene data and walks an object along them with its navigation agent.
 * MoveObject schedules MovingStart, which aims the agent and starts the repeating ArriveControl;
 * on arrival that fires the waypoint's event, advances currentPointIndex and calls MoveObject for
 * the next leg. The index is the only record of progress, and an index past the last waypoint ends
 * the chain. All timing runs through this component's schedule, so cancelScheduled stops the whole
 * walk.
 */
#include "encounters/PathMovement.h"

#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"
#include "platform/scene/Engine.h"

namespace kalkan {

// Parses into a local waypoint and moves it to `out` only at the end, so a failed read leaves the
// caller's value as it was. A null `out` checks the data without storing anything.
bool FieldTraits<PathTransform>::read(const Json& v, PathTransform* out, FieldReader& r, std::string& err) {
  if (!v.is_object()) {
    err = std::string("expected ") + kind;
    return false;
  }
  PathTransform p;
  PathTransform* dst = out ? &p : nullptr;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    bool ok = k == "run"           ? FieldTraits<bool>::read(*it, dst ? &dst->run : nullptr, r, err)
              : k == "pathTransform" ? FieldTraits<Ref<SceneObject>>::read(*it, dst ? &dst->pathTransform : nullptr, r, err)
              : k == "moveSpeed"     ? FieldTraits<float>::read(*it, dst ? &dst->moveSpeed : nullptr, r, err)
              : k == "reachEvent"    ? FieldTraits<Event>::read(*it, dst ? &dst->reachEvent : nullptr, r, err)
                                     : (err = "unknown waypoint key", false);
    if (!ok) {
      // Puts the key in front of the inner message, as in "jump: unknown waypoint key".
      err = k + ": " + err;
      return false;
    }
  }
  // The loop sees only keys that are present, so a missing pathTransform has to be caught here.
  // The contains test comes first, so the lookups after it run only on an existing key.
  if (!v.contains("pathTransform") || v["pathTransform"].is_null() ||
      (v["pathTransform"].is_string() && v["pathTransform"].get<std::string>().empty())) {
    err = "pathTransform: a waypoint needs an object";
    return false;
  }
  if (out) *out = std::move(p);
  return true;
}

// The keys must stay the same as those read() accepts, because it rejects unknown ones.
Json FieldTraits<PathTransform>::write(const PathTransform& v) {
  return Json{{"run", v.run},
              {"pathTransform", FieldTraits<Ref<SceneObject>>::write(v.pathTransform)},
              {"moveSpeed", v.moveSpeed},
              {"reachEvent", FieldTraits<Event>::write(v.reachEvent)}};
}

void PathMovement::describe(Describer<PathMovement>& d) {
  d.field("moveObject", &PathMovement::moveObject, kRequired)
      .field("pathTransforms", &PathMovement::pathTransforms)
      .field("updateDestination", &PathMovement::updateDestination)
      .state("currentPointIndex", &PathMovement::currentPointIndex)
      .state("aimedAt", &PathMovement::aimedAt)
      .op("MoveObject", &PathMovement::MoveObject)
      .op("MovingStart", &PathMovement::MovingStart)
      .op("ArriveControl", &PathMovement::ArriveControl)
      .op("StopMovement", &PathMovement::StopMovement);
}

void PathMovement::onStart() {
  SceneObject* mover = moveObject.tryGet();
  // An agent already on the mover keeps its own settings; the values below go only to a newly
  // added one.
  if (!mover || mover->component<NavAgent>()) return;
  auto* a = mover->addComponent<NavAgent>();
  // Holds only until the first leg, which sets the agent's speed to its moveSpeed.
  a->speed = 2.0f;
  a->angularSpeed = 120.0f;
  a->acceleration = 8.0f;
  a->stoppingDistance = 1.0f;
  a->autoRepath = true;
  a->updateRotation = true;
  a->radius = 0.5f;
  a->height = 2.0f;
  log().info(mover->path() + ": PathMovement added a NavAgent");
}

NavAgent* PathMovement::agent() const {
  SceneObject* mover = moveObject.tryGet();
  return mover ? mover->component<NavAgent>() : nullptr;
}

const PathTransform* PathMovement::current() const {
  // With three waypoints, indices 0 to 2 give a leg, and 3, reached after the last arrival, gives
  // null.
  if (currentPointIndex < 0 || currentPointIndex >= static_cast<int>(pathTransforms.size())) return nullptr;
  return &pathTransforms[static_cast<std::size_t>(currentPointIndex)];
}

void PathMovement::MoveObject() {
  if (!current()) return;  // the walk is over, or there was none
  schedule(&PathMovement::MovingStart, kLegDelay);
}

void PathMovement::MovingStart() {
  const PathTransform* leg = current();
  if (!leg) return;
  if (SceneObject* mover = moveObject.tryGet())
    if (auto* anim = mover->component<Animator>()) anim->setTrigger(leg->run ? "Run" : "Walk");
  if (NavAgent* a = agent()) {
    if (SceneObject* point = leg->pathTransform.get()) {
      a->setDestination(point->position());
      aimedAt = point->position();
    }
    a->speed = leg->moveSpeed;
  }
  // Counted from MoveObject at 0 s, the leg starts at 0.2 s and is checked at 0.7 s, 1.7 s, 2.7 s
  // and so on.
  scheduleRepeating(&PathMovement::ArriveControl, kFirstCheck, kCheckPeriod);
}

void PathMovement::ArriveControl() {
  const PathTransform* leg = current();
  NavAgent* a = agent();
  if (!leg || !a) return;
  // While a search is pending or the agent is off the surface, the arrival test waits for a later
  // check.
  if (a->pathPending() || !a->onSurface()) return;
  if (!a->withinStoppingDistance()) {
    // The arrival test runs on the path found by the last search. A waypoint that has not
    // moved since starts no new search, so that path stands; one that moved starts one,
    // found before the next check. Re-aiming ahead of the test left a search pending at
    // every check, and the walker never arrived.
    if (updateDestination)
      if (SceneObject* point = leg->pathTransform.get())
        if ((point->position() - aimedAt).sqrMagnitude() >= kSamePointSq) {
          a->setDestination(point->position());
          aimedAt = point->position();
        }
    return;
  }
  // Stops this leg's repeating check before the event; cancelling afterwards would also drop
  // whatever a handler had scheduled on this component.
  cancelScheduled();
  Ref<PathMovement> self(this);
  leg->reachEvent.invoke();
  // The handler may have destroyed this component, so no member is touched before this test.
  if (!self) return;
  // Advanced after the event, so a handler that reads the index sees the waypoint just reached.
  ++currentPointIndex;
  changed();
  MoveObject();
}

void PathMovement::StopMovement() {
  if (NavAgent* a = agent()) a->clearPath();
  cancelScheduled();
}

}  // namespace kalkan
