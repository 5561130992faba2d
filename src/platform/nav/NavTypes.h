#pragma once

namespace kalkan {
class TypeRegistry;
// NavSurface and NavMeshAgent.
void registerNavTypes(TypeRegistry& r);
}  // namespace kalkan
