#include "platform/nav/NavTypes.h"

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void registerNavTypes(TypeRegistry& r) {
  r.add<NavSurface>("NavSurface");
  r.add<NavAgent>("NavAgent");
  r.add<NavObstacle>("NavObstacle");
}

}  // namespace kalkan
