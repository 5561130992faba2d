#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<Collider>("Collider");
  r.add<BoxCollider, Collider>("BoxCollider");
  r.add<SphereCollider, Collider>("SphereCollider");
  r.add<CapsuleCollider, Collider>("CapsuleCollider");
  r.add<RigidBody>("RigidBody");
}

}  // namespace kalkan
