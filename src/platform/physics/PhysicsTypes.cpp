/*
 * Registers the collider and body components by name and sets up the physics module. The module's
 * frame-stage callback captures a plain pointer to it, and through that pointer each frame's
 * physics stage runs the fixed steps owed.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxShape.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/BallShape.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<Collider>("Collider");
  r.add<BoxShape, Collider>("BoxShape");
  r.add<BallShape, Collider>("BallShape");
  r.add<CapsuleShape, Collider>("CapsuleShape");
  r.add<RigidBody>("RigidBody");
  r.addModule<Physics>([](Engine& e) {
    auto physics = std::make_shared<Physics>(e);
    e.onFrame(FrameStage::Physics, [p = physics.get()] { p->stepOwed(); });
    return physics;
  });
}

}  // namespace kalkan
