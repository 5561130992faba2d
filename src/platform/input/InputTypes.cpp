#include "platform/input/InputTypes.h"

#include "platform/input/VirtualJoystick.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void registerInputTypes(TypeRegistry& r) { r.add<VirtualJoystick>("VirtualJoystick"); }

}  // namespace kalkan
