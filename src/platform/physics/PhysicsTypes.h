#pragma once

namespace kalkan {

class TypeRegistry;

// Colliders and rigid bodies, for scene files and addComponent.
void registerPhysicsTypes(TypeRegistry& r);

}  // namespace kalkan
