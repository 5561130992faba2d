#include "encounters/EncounterTypes.h"

#include "encounters/Bot.h"
#include "encounters/CaptureSystem.h"
#include "encounters/Wolf.h"
#include "encounters/DusmanaBak.h"
#include "encounters/EnemyCan.h"
#include "encounters/RectTrans.h"
#include "encounters/Triggers.h"

namespace kalkan {

namespace {
// The companions fighting on the player's side.
void registerCompanionTypes(TypeRegistry& r) {
  r.add<Companion>("Companion");
  r.add<Bot, Companion>("Bot");
  r.add<Wolf, Companion>("Wolf");
}
}  // namespace

void registerEncounterTypes(TypeRegistry& r) {
  r.add<CaptureSystem>("CaptureSystem");
  registerCompanionTypes(r);
  registerTargetingTypes(r);
  registerTriggerTypes(r);
}

void registerTargetingTypes(TypeRegistry& r) {
  r.add<DusmanaBak>("DusmanaBak");
  r.add<EnemyCan>("EnemyCan");
  r.add<RectTrans>("RectTrans");
}

void registerTriggerTypes(TypeRegistry& r) {
  r.add<ColEnt>("ColEnt");
  r.add<MovementDetect>("MovementDetect");
  r.add<RunOnStart>("RunOnStart");
}

}  // namespace kalkan
