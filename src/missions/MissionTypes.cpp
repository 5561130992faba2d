/*
 * Registers the three mission components under their string names and passes Mission's
 * registration result on to describeTexts.
 */
#include "missions/MissionTypes.h"

#include "missions/Gorev.h"
#include "missions/Mission.h"
#include "missions/MissionCamera.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void registerMissionTypes(TypeRegistry& r) {
  Mission::describeTexts(r.add<Mission>("Mission"));
  r.add<Gorev>("Gorev");
  r.add<MissionCamera>("MissionCamera");
}

}  // namespace kalkan
