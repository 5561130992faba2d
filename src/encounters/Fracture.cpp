/*
 * Swaps an intact model for loose pieces by hiding the one and pushing the others. Break works on
 * whatever mainObject and cellObjects still refer to and counts its runs in breaks_. Destoy is the
 * separate clean-up step, which Break does not schedule.
 */
#include "encounters/Fracture.h"

#include "platform/nav/NavObstacle.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void Fracture::describe(Describer<Fracture>& d) {
  d.field("cellObjects", &Fracture::cellObjects)
      .field("explosionAmount", &Fracture::explosionAmount)
      .field("up", &Fracture::up)
      .field("mainObject", &Fracture::mainObject)
      .state("breaks", &Fracture::breaks_)
      .op("Break", &Fracture::Break)
      .op("Destoy", &Fracture::Destoy);
}

void Fracture::Break() {
  if (SceneObject* main = mainObject.tryGet()) {
    // Only the renderer is switched off here; the object itself stays until Destoy.
    if (auto* r = main->component<Renderer>()) r->setEnabled(false);
    // The broken wall no longer stands in the agents' way.
    if (auto* cut = main->component<NavObstacle>()) cut->unblock();
  }
  for (const auto& cell : cellObjects) {
    RigidBody* body = cell.tryGet();
    // A piece that is already gone is skipped, so the rest still get their push.
    if (!body) continue;
    Vec3 axis = body->object().up();
    // `up` pushes the pieces down their up axis, not along it.
    if (up) axis = -axis;
    // The axis is read per piece, so turned pieces fly apart; an axis of (0, 1, 0) with amount 5
    // pushes (0, 5, 0), or (0, -5, 0) when `up` is set.
    body->push(axis * static_cast<float>(explosionAmount), Push::Continuous);
  }
  ++breaks_;
  changed();
}

void Fracture::Destoy() {
  if (SceneObject* main = mainObject.tryGet()) engine().destroy(main);
  engine().destroy(&object());
}

}  // namespace kalkan
