#include "platform/PlatformTypes.h"

#include "platform/scene/Registry.h"
#include "platform/ui/UiTypes.h"

namespace kalkan {

void registerPlatformTypes(TypeRegistry& r) {
  registerUiTypes(r);
}

}  // namespace kalkan
