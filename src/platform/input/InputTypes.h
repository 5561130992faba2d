#pragma once

namespace kalkan {
class TypeRegistry;
// Registers the component types of the input module (VirtualJoystick).
void registerInputTypes(TypeRegistry& r);
}  // namespace kalkan
