#pragma once

namespace kalkan {
class TypeRegistry;
// Installs the input module, whose frame ends by forgetting that frame's presses.
void registerInputTypes(TypeRegistry& r);
}  // namespace kalkan
