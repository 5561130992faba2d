/*
 * Sends villagers from one standing point to the next on a repeating check. Halk alternates
 * between two positions and Halk2 draws a child of a set. Both ask villagerStands whether the
 * agent is done before giving it a new destination, so a walk in progress is not cut short by the
 * check.
 */
#include "encounters/Halk.h"

#include "platform/nav/NavAgent.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {
constexpr float kSamePoint = 1e-10f;  // squared distance
}  // namespace

bool villagerStands(const NavAgent& a) {
  if (a.pathPending()) return false;
  if (!a.withinStoppingDistance()) return false;
  // Leftover velocity matters only while there is a path; an agent without one counts as standing.
  if (a.hasPath() && a.velocity().sqrMagnitude() != 0.0f) return false;
  return true;
}

void Halk::describe(Describer<Halk>& d) {
  d.field("StartPos", &Halk::StartPos)
      .field("Hedef", &Halk::Hedef)
      .state("turns", &Halk::turns_)
      .op("Baslangic", &Halk::Baslangic);
}

void Halk::onStart() {
  agent = component<NavAgent>();
  StartPos = object().position();
  if (NavAgent* a = agent.tryGet()) a->setDestination(Hedef);
  scheduleRepeating(&Halk::Baslangic, 10.0f, 0.5f);
}

void Halk::Baslangic() {
  // The target takes the villager's current height, so only its x and z matter.
  Hedef.y = object().position().y;
  NavAgent* a = agent.tryGet();
  if (!a || !villagerStands(*a)) return;
  // The agent's own destination tells which end was aimed at last: a match with Hedef, within
  // 0.00001 units, sends the villager home, anything else sends it to Hedef.
  a->setDestination(sqrDistance(a->destination(), Hedef) < kSamePoint ? StartPos : Hedef);
  ++turns_;
}

void Halk2::describe(Describer<Halk2>& d) {
  d.field("Speed", &Halk2::Speed)
      .field("destinationTransforms", &Halk2::destinationTransforms, kRequired)
      .state("walks", &Halk2::walks_)
      .op("Baslangic", &Halk2::Baslangic);
}

void Halk2::onStart() {
  agent = component<NavAgent>();
  pick();
  // Speed is the period of the check in seconds, not a walking speed, and is read only here.
  scheduleRepeating(&Halk2::Baslangic, 1.5f, Speed);
}

void Halk2::pick() {
  SceneObject* set = destinationTransforms.get();
  NavAgent* a = agent.tryGet();
  if (!set || !a) return;
  // A set with no children has nowhere to send the villager: it stays put.
  if (set->childCount() == 0) return;
  // The upper bound is exclusive: three children give an index of 0, 1 or 2.
  const int i = random().range(0, static_cast<int>(set->childCount()));
  a->setDestination(set->child(static_cast<std::size_t>(i))->position());
  ++walks_;
}

void Halk2::Baslangic() {
  NavAgent* a = agent.tryGet();
  if (a && villagerStands(*a)) pick();
}

}  // namespace kalkan
