#include "platform/PlatformTypes.h"

#include "platform/scene/Registry.h"

namespace kalkan {

void registerPlatformTypes(TypeRegistry& r) {
  (void)r;
}

}  // namespace kalkan
