#include "platform/PlatformTypes.h"

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void registerPlatformTypes(TypeRegistry& r) {
  registerPhysicsTypes(r);
}

}  // namespace kalkan
