#include "platform/PlatformTypes.h"

#include "platform/kit/KitTypes.h"
#include "platform/scene/Registry.h"
#include "platform/services/ServiceTypes.h"

namespace kalkan {

void registerPlatformTypes(TypeRegistry& r) {
  registerServiceTypes(r);
  registerKitTypes(r);
}

}  // namespace kalkan
