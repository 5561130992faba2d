/*
 * Makes the navigation world an engine module, ticks it in the agents' frame stage and registers
 * the navigation components.
 */
#include "platform/nav/NavTypes.h"

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavWorld.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void registerNavTypes(TypeRegistry& r) {
  r.addModule<NavWorld>([](Engine& e) {
    auto world = std::make_shared<NavWorld>(e);
    // The hook only borrows the world; the shared pointer returned below owns it.
    e.onFrame(FrameStage::Agents, [w = world.get(), &e] { w->tick(e.clock().deltaTime()); });
    return world;
  });
  r.add<NavSurface>("NavSurface");
  r.add<NavAgent>("NavAgent");
  r.add<NavObstacle>("NavObstacle");
}

}  // namespace kalkan
