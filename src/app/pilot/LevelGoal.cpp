#include "app/pilot/LevelGoal.h"

#include <algorithm>

#include "encounters/CaptureSystem.h"
#include "encounters/FollowSteahlt.h"
#include "platform/kit/Horse.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/BoxShape.h"
#include "platform/scene/Engine.h"
#include "progression/ArrowManager.h"
#include "progression/CanBari.h"
#include "progression/CanManager.h"
#include "progression/Silah.h"

namespace kalkan {

namespace {
// In a story level without a capture zone: follow whoever the shadowing task watches,
// a few steps behind, on foot.
void storyGoal(Engine& e, AutopilotGoal& g) {
  if (e.findFirst<CaptureSystem>()) return;
  FollowSteahlt* task = e.findFirst<FollowSteahlt>();
  SceneObject* guide = task ? task->FollowingObj.tryGet() : nullptr;
  if (!guide) return;
  g.walkToObject = guide->path();
  // Behind the guide, outside the distance that would make him turn round.
  g.arriveDistance = static_cast<float>(task->MinDist) + 2.5f;
  g.resumeDistance = g.arriveDistance + 3.0f;
  g.engageDistance = 6.0f;
  // The sword only: the guide walks on while a bow duel by the road drags.
  g.switchButton.clear();
  // On foot: a rider would be too easily seen.
  g.horse.clear();
  g.mountButton.clear();
  g.dismountButton.clear();
}


// Riding to the zone and the weapon switch, where the level has them. Not in the
// tournament: riding lifts the hero out of the ring, which ends it.
void weaponGoal(Engine& e, AutopilotGoal& g, bool endless) {
  Silah* weapons = e.findFirst<Silah>();
  if (!weapons) return;
  g.switchButton = weapons->object().path();
  g.canShoot = [](Engine& en) {
    ArrowManager* a = en.findFirst<ArrowManager>();
    return a && a->currentOk.get() >= 1;
  };
  MountedStartEnd* panels = e.findFirst<MountedStartEnd>();
  Horse* horse = e.findFirst<Horse>();
  if (endless || !panels || !horse) return;
  SceneObject* onFoot = panels->ThirdUI.tryGet();
  SceneObject* riding = panels->HorseUI.tryGet();
  SceneObject* mount = onFoot ? onFoot->findChild("Mount") : nullptr;
  SceneObject* dismount = riding ? riding->findChild("Actions/Dismount") : nullptr;
  if (!mount || !dismount) return;
  g.horse = horse->object().path();
  g.mountButton = mount->path();
  g.dismountButton = dismount->path();
}
}  // namespace

AutopilotGoal levelGoal(Engine& e) {
  AutopilotGoal g;
  if (CaptureSystem* zone = e.findFirst<CaptureSystem>()) {
    // Hold the zone: fight what comes close rather than chase soldiers out of it.
    g.walkToObject = zone->object().path();
    g.engageDistance = 5.0f;
    if (auto* box = zone->object().component<BoxShape>()) {
      g.holdCentre = zone->object().position();
      g.holdRadius = std::max(box->size.x, box->size.z) * 0.5f + 1.0f;
    }
    // Taken: the survivors are the level's last experience, wherever they stand.
    g.hunt = [](Engine& en) {
      CaptureSystem* z = en.findFirst<CaptureSystem>();
      return z && z->isCaptured();
    };
  }
  if (CanBari* referee = e.findFirst<CanBari>()) {
    for (const Ref<SceneObject>* menu : {&referee->LevelMenu, &referee->OverMenu})
      if (SceneObject* m = menu->tryGet())
        if (SceneObject* b = m->findChild("Menu")) g.menuButtons.push_back(b->path());
  }
  // Drinks through the on-screen drink button, while the counter shows a draught left.
  if (CanManager* draughts = e.findFirst<CanManager>()) {
    if (SceneObject* drink = draughts->object().findChild("Drink")) g.healTap = drink->path();
    g.canHeal = [](Engine& en) {
      CanManager* c = en.findFirst<CanManager>();
      return c && c->currentCan.get() >= 1;
    };
  }
  CaptureSystem* zone = e.findFirst<CaptureSystem>();
  weaponGoal(e, g, zone && zone->endless);
  storyGoal(e, g);
  return g;
}

}  // namespace kalkan
