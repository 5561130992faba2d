#include "platform/nav/NavTypes.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void registerNavTypes(TypeRegistry& r) {
  r.add<NavSurface>("NavSurface");
  r.add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace kalkan
