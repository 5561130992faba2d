#pragma once

namespace kalkan {
class TypeRegistry;
// Registers every component type of the engine core, the kits and the widgets.
void registerPlatformTypes(TypeRegistry& r);
}  // namespace kalkan
