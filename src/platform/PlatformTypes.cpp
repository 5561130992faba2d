#include "platform/PlatformTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void registerPlatformTypes(TypeRegistry& r) {
  registerNavTypes(r);
  registerAnimTypes(r);
}

}  // namespace kalkan
