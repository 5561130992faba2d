#pragma once

namespace kalkan {
class TypeRegistry;
// NavSurface and NavAgent.
void registerNavTypes(TypeRegistry& r);
}  // namespace kalkan
