#include "encounters/EncounterTypes.h"

#include "encounters/CaptureSystem.h"
#include "encounters/DusmanaBak.h"
#include "encounters/EnemyCan.h"
#include "encounters/RectTrans.h"
#include "encounters/Triggers.h"

namespace kalkan {

void registerEncounterTypes(TypeRegistry& r) {
  r.add<CaptureSystem>("CaptureSystem");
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
