#pragma once

namespace kalkan {
class TypeRegistry;
// Installs the input module, whose frame ends by forgetting that frame's presses, and
// registers its component types (VirtualJoystick).
void registerInputTypes(TypeRegistry& r);
}  // namespace kalkan
