/*
 * Fills one registry with the platform's component types by calling each subsystem's registration
 * function in turn; the types of a new subsystem reach the registry through a further call here.
 */
#include "platform/PlatformTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/input/InputTypes.h"
#include "platform/kit/KitTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Renderer.h"
#include "platform/reflect/Registry.h"
#include "platform/services/ServiceTypes.h"
#include "platform/ui/UiTypes.h"

namespace kalkan {

void registerPlatformTypes(TypeRegistry& r) {
  registerServiceTypes(r);
  registerNavTypes(r);
  registerAnimTypes(r);
  registerUiTypes(r);
  registerInputTypes(r);
  registerPhysicsTypes(r);
  registerRendererTypes(r);
  registerKitTypes(r);
}

}  // namespace kalkan
