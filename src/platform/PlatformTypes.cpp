#include "platform/PlatformTypes.h"

#include "platform/scene/Registry.h"
#include "platform/services/ServiceTypes.h"

namespace kalkan {

void registerPlatformTypes(TypeRegistry& r) {
  registerServiceTypes(r);
}

}  // namespace kalkan
