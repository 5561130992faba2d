#pragma once
#include "platform/scene/Registry.h"

namespace kalkan {
void registerEncounterTypes(TypeRegistry& r);
// DusmanaBak, EnemyCan, RectTrans.
void registerTargetingTypes(TypeRegistry& r);
// ColEnt, MovementDetect, RunOnStart.
void registerTriggerTypes(TypeRegistry& r);
}  // namespace kalkan
