#pragma once

namespace kalkan {
class TypeRegistry;
// Registers the rect transform, the widgets and the camera.
void registerUiTypes(TypeRegistry& r);
}  // namespace kalkan
