#pragma once

namespace kalkan {
class TypeRegistry;
// Registers the screen rectangle, the widgets and the camera.
void registerUiTypes(TypeRegistry& r);
}  // namespace kalkan
