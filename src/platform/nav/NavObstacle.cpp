/*
 * Keeps one box in the NavWorld in step with a scene object. place() registers the box,
 * onAfterUpdate() moves it when the object's box has changed, and lift() takes it out. A negative
 * handle_ means that nothing is registered.
 */
#include "platform/nav/NavObstacle.h"

#include <cmath>

#include "platform/nav/NavWorld.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void NavObstacle::describe(Describer<NavObstacle>& d) {
  d.field("size", &NavObstacle::size)
      .field("center", &NavObstacle::center)
      .field("blocking", &NavObstacle::blocking)
      .op("block", &NavObstacle::block)
      .op("unblock", &NavObstacle::unblock);
}

NavObstacle::Box NavObstacle::box() const {
  const SceneObject& o = object();
  const Vec3 scale = o.worldScale();
  const Vec3 f = o.forward();
  Box b;
  b.center = o.position() + o.rotation() * Vec3{center.x * scale.x, center.y * scale.y, center.z * scale.z};
  // A mirrored object has a negative scale, so the extents are made positive.
  b.half = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f, std::fabs(size.z * scale.z) * 0.5f};
  // Detour turns boxes the other way round.
  b.yaw = -std::atan2(f.x, f.z);
  return b;
}

void NavObstacle::place() {
  // A box already in place is left alone, so repeated calls do not register it twice.
  if (handle_ >= 0 || !blocking) return;
  if (!world_) world_ = &NavWorld::of(engine());
  placed_ = box();
  if (!placed_.center.isFinite() || !placed_.half.isFinite() || !std::isfinite(placed_.yaw)) return;
  handle_ = world_->addObstacle(placed_.center, placed_.half, placed_.yaw);
}

void NavObstacle::lift() {
  if (handle_ >= 0 && world_) world_->removeObstacle(handle_);
  handle_ = -1;
}

void NavObstacle::onActivate() { place(); }
void NavObstacle::onDeactivate() { lift(); }

void NavObstacle::onAfterUpdate() {
  if (handle_ < 0) return;
  const Box now = box();
  // A box that is not finite is ignored, and the obstacle stays where it last was.
  if (now == placed_ || !now.center.isFinite() || !now.half.isFinite()) return;
  placed_ = now;
  world_->moveObstacle(handle_, now.center, now.half, now.yaw);
}

void NavObstacle::setBlocking(bool on) {
  blocking = on;
  // On an inactive component only the flag changes, and onActivate() acts on it later.
  if (!running()) return;
  if (on) place();
  else lift();
}

}  // namespace kalkan
