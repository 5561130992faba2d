#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<Collider>("Collider");
  r.add<BoxCollider, Collider>("BoxCollider");
  r.add<SphereCollider, Collider>("SphereCollider");
  r.add<CapsuleCollider, Collider>("CapsuleCollider");
  r.add<RigidBody>("RigidBody");
  r.addModule<Physics>([](Engine& e) {
    auto physics = std::make_shared<Physics>(e);
    e.onFrame(FrameStage::Physics, [p = physics.get()] { p->stepOwed(); });
    return physics;
  });
}

}  // namespace kalkan
