/*
 * Notes a level's scripted events: one-shot triggers, paths, catapults, crowds, wildlife and
 * villagers. LevelWatch asks watches() whether a signal's source matters here and calls afterFrame
 * when one does, or when everything is to be read again. Counts kept by the components are
 * compared with the highest value seen, through bumped(). What was seen is keyed by a kind and an
 * object path, so reset() must run at a scene change, before the next afterFrame.
 */
#include "app/pilot/StoryWatch.h"

#include <cstdio>

#include "app/Game.h"
#include "encounters/CaptureSystem.h"
#include "encounters/Catapult.h"
#include "encounters/Eagle.h"
#include "encounters/FollowSteahlt.h"
#include "encounters/Fracture.h"
#include "encounters/Geyik.h"
#include "encounters/Halk.h"
#include "encounters/PathMovement.h"
#include "encounters/PlayAnimationAllObjects.h"
#include "encounters/Triggers.h"
#include "platform/nav/NavAgent.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {

std::string nameOf(const Ref<SceneObject>& o) { return o ? o->name() : std::string("nothing"); }

// The child of `set` standing at the point, for naming a villager's goal.
std::string placeAt(const SceneObject* set, const Vec3& p) {
  // Height is ignored, and 0.01 is a squared distance, so the limit is 0.1: a child at x 4 matches
  // a point at x 4.05 with the same z.
  if (set)
    for (SceneObject* c : set->children())
      if (sqrDistance(c->position(), {p.x, c->position().y, p.z}) < 0.01f) return c->name();
  return "somewhere";
}

}  // namespace

bool StoryWatch::watches(const Component& c) const {
  if (dynamic_cast<const NavAgent*>(&c)) return c.component<Halk>() || c.component<Halk2>();  // a villager sets off or stops
  // Doors and triggers are not in the list: they are noticed by their objects vanishing, which
  // LevelWatch hears through ObjectGone.
  return dynamic_cast<const PathMovement*>(&c) || dynamic_cast<const Catapult*>(&c) || dynamic_cast<const Fracture*>(&c) ||
         dynamic_cast<const FollowSteahlt*>(&c) || dynamic_cast<const PlayAnimationAllObjects*>(&c) ||
         dynamic_cast<const Geyik*>(&c) || dynamic_cast<const Eagle*>(&c);
}

void StoryWatch::reset() {
  collected_ = false;
  oneShots_.clear();
  counters_.clear();
  targets_.clear();
  moving_.clear();
}

bool StoryWatch::bumped(const std::string& key, int now, double every) {
  Counter& c = counters_[key];
  if (now <= c.value) return false;
  // The mark moves even when the note is held back. With every at 5, a rise noted at 10 s silences
  // one at 12 s for good, and the next at 16 s is noted. A count that falls is ignored.
  c.value = now;
  double t = s_.gameTime();
  if (t - c.lastNote < every) return false;
  c.lastNote = t;
  return true;
}

void StoryWatch::collect() {
  Engine& e = s_.engine();
  // The name is copied because the note is written after the object is gone.
  auto add = [&](Component* c, const char* kind) { oneShots_.push_back({&c->object(), c->object().name(), kind}); };
  for (auto* c : e.findAll<Door>()) add(c, "door");
  for (auto* c : e.findAll<ColEnt>()) add(c, "trigger");
  for (auto* c : e.findAll<ColEntOtherTag>()) add(c, "trigger");
  for (auto* c : e.findAll<MovementDetect>()) add(c, "first move");
  collected_ = true;
}

void StoryWatch::afterFrame() {
  // Done on the first look of a scene; watchOneShots can only report objects that were there by
  // then.
  if (!collected_) collect();
  watchOneShots();
  watchScripted();
  watchWildlife();
  watchVillagers();
}

void StoryWatch::watchOneShots() {
  for (auto& shot : oneShots_) {
    if (shot.name.empty() || shot.object) continue;
    s_.note(shot.kind == "door" ? "door " + shot.name + " opens" : shot.kind + " " + shot.name + " fired");
    shot.name.clear();
  }
}

void StoryWatch::watchScripted() {
  Engine& e = s_.engine();
  for (auto* p : e.findAll<PathMovement>()) {
    const int at = p->getCurrentPointIndex();
    if (bumped("path " + p->object().path(), at))
      s_.note("path: " + nameOf(p->moveObject) + " reached waypoint " + std::to_string(at) + " of " +
              std::to_string(p->pathTransforms.size()));
  }
  for (auto* c : e.findAll<Catapult>())
    if (bumped("catapult " + c->object().path(), c->shots())) s_.note("catapult " + c->object().name() + " shoots");
  for (auto* f : e.findAll<Fracture>())
    if (bumped("fracture " + f->object().path(), f->breaks())) s_.note(nameOf(f->mainObject) + " breaks apart");
  for (auto* f : e.findAll<FollowSteahlt>()) {
    const std::string who = nameOf(f->FollowerObj) + " and " + nameOf(f->FollowingObj);
    // Far and close have separate keys, so each is limited on its own to one note in 5 seconds of
    // game time.
    if (bumped("far " + f->object().path(), f->tooFar(), 5.0)) s_.note("shadowing: " + who + " too far apart");
    if (bumped("close " + f->object().path(), f->tooClose(), 5.0)) s_.note("shadowing: " + who + " too close");
  }
  for (auto* c : e.findAll<PlayAnimationAllObjects>())
    if (bumped("crowd " + c->object().path(), c->plays()))
      s_.note("crowd " + c->object().name() + " plays " + c->AnimationName);
}

void StoryWatch::watchWildlife() {
  Engine& e = s_.engine();
  for (auto* d : e.findAll<Geyik>()) {
    const std::string key = "deer " + d->object().path();
    if (d->die) {
      // The constant 1 under a key of its own can rise only once, so a deer's fall is not noted
      // again.
      if (bumped(key + " dead", 1)) s_.note("deer " + d->object().name() + " falls");
      continue;
    }
    if (bumped(key, d->flights(), 4.0)) {
      auto* a = d->component<NavAgent>();
      char buf[96];
      Vec3 to = a ? a->destination() : d->object().position();
      std::snprintf(buf, sizeof buf, " flees towards (%.0f, %.0f)", to.x, to.z);
      s_.note("deer " + d->object().name() + buf);
    }
  }
  for (auto* bird : e.findAll<Eagle>()) {
    const std::string key = "eagle " + bird->object().path();
    SceneObject* to = bird->Destination.get();
    const std::string where = to ? to->name() : "";
    std::string& seen = targets_[key];
    // Without a destination the last target is kept, so an eagle returning to it after a pause
    // gives no new note.
    if (!to || seen == where) continue;
    seen = where;
    s_.note("eagle " + bird->object().name() + " flies to " + where);
  }
}

void StoryWatch::watchVillagers() {
  Engine& e = s_.engine();
  auto walking = [&](Component& v, const std::string& what) {
    auto* a = v.component<NavAgent>();
    const bool moves = a && a->walking();
    bool& was = moving_["villager " + v.object().path()];
    // Only the change from standing to walking is noted; a new goal picked on the way is not.
    if (moves && !was) s_.note("villager " + v.object().name() + " walks " + what);
    was = moves;
  };
  for (auto* h : e.findAll<Halk>()) {
    auto* a = h->component<NavAgent>();
    // The same 0.1 limit as in placeAt, but here height counts too.
    const bool home = a && sqrDistance(a->destination(), h->StartPos) < 0.01f;
    walking(*h, home ? "back home" : "to work");
  }
  for (auto* h : e.findAll<Halk2>()) {
    auto* a = h->component<NavAgent>();
    walking(*h, "to the " + placeAt(h->destinationTransforms.get(), a ? a->destination() : Vec3{}));
  }
}

}  // namespace kalkan
