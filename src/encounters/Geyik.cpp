/*
 * Steers a deer away from contacts and hits, and keeps its animation in step with its movement.
 * ColDetect passes sensor contacts to the parent Geyik, whose flights set a new agent destination
 * and schedule a series of Yenile calls. Yenile reads the agent and picks the running or idle
 * clip. The `die` flag, set in Dead, is the shared gate: refreshes, flights and bolts return at
 * once when it is set.
 */
#include "encounters/Geyik.h"

#include <array>

#include "platform/anim/ClipPlayer.h"
#include "platform/kit/HealthController.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {

// When a flight refreshes the deer's look, in seconds after it begins.
constexpr std::array<float, 22> kFleeRefreshes = {0.5f,  1.0f, 1.5f,  1.75f, 2.0f, 2.25f, 2.5f,  2.75f,
                                                  3.0f,  3.15f, 3.25f, 3.35f, 3.5f, 3.65f, 3.75f, 3.85f,
                                                  4.0f,  4.25f, 4.5f,  4.75f, 5.0f, 5.5f};
// A bolt refreshes as a flight does up to 3.85 s, then every 0.25 s from 4 to 7.75, then at 8.
constexpr int kBoltSharedRefreshes = 16;

}  // namespace

void Geyik::describe(Describer<Geyik>& d) {
  d.field("run", &Geyik::run)
      .field("idle", &Geyik::idle)
      .field("dead", &Geyik::dead)
      .field("die", &Geyik::die)
      .state("flights", &Geyik::flights_)
      .op("Yenile", &Geyik::Yenile)
      .op("Idle", &Geyik::Idle)
      .op("Run", &Geyik::Run)
      .op("HitedRun", &Geyik::HitedRun)
      .op("Sag", &Geyik::Sag)
      .op("Sol", &Geyik::Sol)
      .op("Dead", &Geyik::Dead)
      .op("DestroyCapsule", &Geyik::DestroyCapsule)
      .op("Destroy", &Geyik::Destroy);
}

void Geyik::onStart() {
  Yenile();
  take();
}

// Looks both components up again on every refresh, so the references follow what the object
// carries at that moment.
void Geyik::take() {
  anim = component<ClipPlayer>();
  agent = component<NavAgent>();
}

void Geyik::Yenile() {
  if (die) return;
  take();
  NavAgent* a = agent.tryGet();
  // Idle needs an agent that has finished its search and is within its stopping distance; a
  // pending path or a missing agent gives the run clip.
  if (a && !a->pathPending() && a->withinStoppingDistance()) Idle();
  else Run();
}

void Geyik::Idle() {
  if (ClipPlayer* a = anim.tryGet()) a->crossFade(idle, kCrossFade);
}

void Geyik::Run() {
  if (ClipPlayer* a = anim.tryGet()) a->crossFade(run, kCrossFade);
}

// Offsets in world axes, not in the deer's own frame.
void Geyik::flee(float dz) {
  if (die) return;
  // This refresh also renews `agent` before it is used below; the second one, after the
  // destination is set, picks the look for the new path.
  Yenile();
  Vec3 p = object().position();
  // Both directions add 8 to x and differ only in z: from (10, 0, 5), Sag heads for (18, 0, 13)
  // and Sol for (18, 0, -3).
  if (NavAgent* a = agent.tryGet()) a->setDestination({p.x + kFleeOffset, p.y, p.z + dz});
  ++flights_;
  changed();
  Yenile();
  refreshes(false);
}

void Geyik::Sag() { flee(kFleeOffset); }
void Geyik::Sol() { flee(-kFleeOffset); }

void Geyik::HitedRun() {
  if (die) return;
  Yenile();
  // The x offset is drawn before the z offset; swapping the two would change the result for a
  // given random sequence.
  const float dx = random().range(-kBoltX, kBoltX);
  const float dz = random().range(-kBoltZ, kBoltZ);
  Vec3 p = object().position();
  if (NavAgent* a = agent.tryGet()) a->setDestination({p.x + dx, p.y, p.z + dz});
  ++flights_;
  changed();
  Yenile();
  refreshes(true);
}

// Every flight adds its own set: a hero standing in a sensor adds one per physics step.
void Geyik::refreshes(bool bolt) {
  if (!bolt) {
    for (float t : kFleeRefreshes) schedule(&Geyik::Yenile, t);
    return;
  }
  // The first 16 entries end at 3.85 s; with the 16 from the loop below and the last one at 8 s, a
  // bolt schedules 33 refreshes.
  for (int i = 0; i < kBoltSharedRefreshes; ++i) schedule(&Geyik::Yenile, kFleeRefreshes[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 16; ++i) schedule(&Geyik::Yenile, 4.0f + 0.25f * static_cast<float>(i));
  schedule(&Geyik::Yenile, 8.0f);
}

void Geyik::Dead() {
  if (die) return;
  // Set before the clip starts, so refreshes still pending cannot fade the dead clip back to run
  // or idle.
  die = true;
  changed();
  if (ClipPlayer* a = anim.tryGet()) a->play(dead);
  // Without the two sensor children, contacts no longer reach the deer through them.
  for (const char* sensor : {"Sag", "Sol"})
    if (SceneObject* s = object().findChild(sensor)) engine().destroy(s);
  if (NavAgent* a = agent.tryGet()) engine().destroy(a);
  // Both delays count from the moment of death, so the capsule goes 1.6 s before the remaining
  // components.
  schedule(&Geyik::DestroyCapsule, 0.4f);
  schedule(&Geyik::Destroy, 2.0f);
}

void Geyik::DestroyCapsule() {
  if (auto* c = component<CapsuleShape>()) engine().destroy(c);
}

// What stays is a still body; the refreshes still pending go with this component.
void Geyik::Destroy() {
  if (auto* h = component<HealthController>()) engine().destroy(h);
  if (ClipPlayer* a = anim.tryGet()) engine().destroy(a);
  // Only the component is destroyed, after the others it had to look up; the object itself stays.
  engine().destroy(this);
}

void ColDetect::describe(Describer<ColDetect>& d) { d.field("sag", &ColDetect::sag).field("sol", &ColDetect::sol); }

void ColDetect::touch(Collider& other) {
  SceneObject* parent = object().parent();
  Geyik* deer = parent ? parent->component<Geyik>() : nullptr;
  if (!deer) return;
  deer->Yenile();
  const SceneObject& o = other.object();
  if (o.name() == "Player" || o.hasTag("Player")) {
    // With both flags set on a live deer, Sag's destination replaces Sol's, and flights_ rises by
    // two.
    if (sol) deer->Sol();
    if (sag) deer->Sag();
  }
  deer->Yenile();
}

}  // namespace kalkan
