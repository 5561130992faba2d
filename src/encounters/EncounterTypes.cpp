/*
 * Adds the encounter component classes to the type registry, each under a string equal to its
 * class name. One public function adds `CaptureSystem` and then calls four file-local helpers, one
 * for each group of types.
 */
#include "encounters/EncounterTypes.h"

#include "encounters/Bot.h"
#include "encounters/CaptureSystem.h"
#include "encounters/Catapult.h"
#include "encounters/DusmanaBak.h"
#include "encounters/Eagle.h"
#include "encounters/EnemyCan.h"
#include "encounters/FollowSteahlt.h"
#include "encounters/Fracture.h"
#include "encounters/Geyik.h"
#include "encounters/Halk.h"
#include "encounters/PathMovement.h"
#include "encounters/PlayAnimationAllObjects.h"
#include "encounters/RandomSkin.h"
#include "encounters/RectTrans.h"
#include "encounters/Triggers.h"
#include "encounters/Wolf.h"
#include "encounters/twinkle.h"

namespace kalkan {

namespace {

// The companions fighting on the player's side.
void registerCompanionTypes(TypeRegistry& r) {
  // Added ahead of `Bot` and `Wolf`, which name it as their base. It is abstract, because `BotAI`
  // is pure virtual, so only a derived kind can be created.
  r.add<Companion>("Companion");
  r.add<Bot, Companion>("Bot");
  r.add<Wolf, Companion>("Wolf");
}

// The soft lock on the nearest foe and its health display.
void registerTargetingTypes(TypeRegistry& r) {
  r.add<DusmanaBak>("DusmanaBak");
  r.add<EnemyCan>("EnemyCan");
  r.add<RectTrans>("RectTrans");
}

// Deer, the eagle, villagers and crowds.
void registerWildlifeTypes(TypeRegistry& r) {
  r.add<Geyik>("Geyik");
  r.add<ColDetect>("ColDetect");
  r.add<Eagle>("Eagle");
  r.add<Halk>("Halk");
  r.add<Halk2>("Halk2");
  r.add<RandomSkin>("RandomSkin");
  r.add<PlayAnimationAllObjects>("PlayAnimationAllObjects");
}

// What level designers combine to script the story levels.
void registerScriptedTypes(TypeRegistry& r) {
  r.add<PathMovement>("PathMovement");
  r.add<FollowSteahlt>("FollowSteahlt");
  r.add<Catapult>("Catapult");
  r.add<Fracture>("Fracture");
  r.add<Door>("Door");
  r.add<ColEnt>("ColEnt");
  r.add<ColEntOtherTag>("ColEntOtherTag");
  r.add<MovementDetect>("MovementDetect");
  r.add<RunOnStart>("RunOnStart");
  r.add<SpeedUp>("SpeedUp");
  // The string keeps the lower-case spelling of the class, as the other entries keep theirs.
  r.add<twinkle>("twinkle");
}

}  // namespace

// The helpers have internal linkage, so this is the only way to reach them from outside. A new
// encounter type needs its header included above and an `add` here or in one of the helpers.
void registerEncounterTypes(TypeRegistry& r) {
  r.add<CaptureSystem>("CaptureSystem");
  registerCompanionTypes(r);
  registerTargetingTypes(r);
  registerWildlifeTypes(r);
  registerScriptedTypes(r);
}

}  // namespace kalkan
