#include "platform/nav/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/nav/NavWorld.h"
#include "platform/scene/Engine.h"

namespace kalkan {

void NavAgent::describe(Describer<NavAgent>& d) {
  d.field("speed", &NavAgent::speed)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("acceleration", &NavAgent::acceleration)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("autoRepath", &NavAgent::autoRepath)
      .field("updateRotation", &NavAgent::updateRotation)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("autoBraking", &NavAgent::autoBraking)
      .state("destination", &NavAgent::destination_)
      .state("velocity", &NavAgent::velocity_)
      .state("pathPending", &NavAgent::pathPending_)
      .state("hasPath", &NavAgent::hasPath_)
      .state("isStopped", &NavAgent::isStopped_)
      .state("isOnNavMesh", &NavAgent::onNavMesh_)
      .op("stop", &NavAgent::stop)
      .op("resume", &NavAgent::resume)
      .op("resetPath", &NavAgent::resetPath);
}

NavWorld* NavAgent::world() const {
  if (!world_) world_ = NavWorld::of(engine());
  return world_.get();
}

void NavAgent::onEnable() {
  nextPosition_ = object().position();
  area_ = world()->areaAt(nextPosition_, area_);
  onNavMesh_ = area_ >= 0;
}

void NavAgent::onDisable() {
  velocity_ = {};
  currentSpeed_ = 0.0f;
}

bool NavAgent::isOnNavMesh() const {
  if (!isActiveAndEnabled()) return false;
  area_ = world()->areaAt(object().position(), area_);
  return area_ >= 0;
}

bool NavAgent::setDestination(const Vec3& target) {
  if (!target.isFinite() || !isOnNavMesh()) return false;
  Vec3 onSurface;
  if (!world()->nearestPoint(target, onSurface)) return false;
  destination_ = onSurface;
  pathPending_ = true;
  requestFrame_ = engine().frame();
  return true;
}

float NavAgent::remainingDistance() const {
  if (!pathPending_ && !hasPath_) return 0.0f;
  return finiteOr(distance(object().position(), destination_));
}

void NavAgent::setStopped(bool on) {
  isStopped_ = on;
  if (on) {
    velocity_ = {};
    currentSpeed_ = 0.0f;
  }
}

void NavAgent::resetPath() {
  pathPending_ = false;
  hasPath_ = false;
  velocity_ = {};
  currentSpeed_ = 0.0f;
}

bool NavAgent::warp(const Vec3& position) {
  if (!position.isFinite()) return false;
  int a = world()->areaAt(position, -1);
  if (a < 0) return false;
  Vec3 p{position.x, world()->rects()[static_cast<std::size_t>(a)].y, position.z};
  object().setPosition(p);
  area_ = a;
  onNavMesh_ = true;
  nextPosition_ = p;
  resetPath();
  return true;
}

void NavAgent::arrive() {
  velocity_ = {};
  currentSpeed_ = 0.0f;
}

void NavAgent::onUpdate() {
  NavWorld& w = *world();
  Vec3 pos = object().position();
  area_ = w.areaAt(pos, area_);
  onNavMesh_ = area_ >= 0;
  nextPosition_ = pos;

  // A request made this frame is answered next frame, whatever the update order.
  if (pathPending_ && engine().frame() > requestFrame_) {
    pathPending_ = false;
    hasPath_ = true;
  }
  if (!onNavMesh_) {
    arrive();
    return;
  }
  const float dt = deltaTime();
  if (!hasPath_ || isStopped_ || !(dt > 0.0f)) {
    if (!hasPath_ || isStopped_) arrive();
    return;
  }

  Vec3 to = destination_ - pos;
  to.y = 0.0f;
  const float dist = to.magnitude();
  const float stopAt = std::max(0.0f, finiteOr(stoppingDistance));
  if (dist <= stopAt + kArriveSlack) {
    arrive();
    return;
  }
  const Vec3 dir = to * (1.0f / dist);
  const float top = std::max(0.0f, finiteOr(speed));
  const float accel = finiteOr(acceleration);
  float wanted = top;
  if (autoBraking && accel > 0.0f) wanted = std::min(wanted, std::sqrt(2.0f * accel * (dist - stopAt)));
  if (accel <= 0.0f || currentSpeed_ > wanted) currentSpeed_ = wanted;
  else currentSpeed_ = std::min(wanted, currentSpeed_ + accel * dt);

  const float travel = std::min(currentSpeed_ * dt, dist);
  Vec3 next = pos + dir * travel;
  int a = w.areaAt({next.x, pos.y, next.z}, area_);
  if (a < 0) {
    // Slide along the edge of the area stood on.
    const NavRect& r = w.rects()[static_cast<std::size_t>(area_)];
    next.x = std::clamp(next.x, r.minX, r.maxX);
    next.z = std::clamp(next.z, r.minZ, r.maxZ);
    a = area_;
  }
  next.y = w.rects()[static_cast<std::size_t>(a)].y;
  area_ = a;
  object().setPosition(next);
  nextPosition_ = next;

  Vec3 moved = next - pos;
  moved.y = 0.0f;
  Vec3 left = destination_ - next;
  left.y = 0.0f;
  if (left.magnitude() <= stopAt + kArriveSlack || moved.sqrMagnitude() < 1e-12f) {
    arrive();  // arrived, or pinned against an edge
  } else {
    velocity_ = moved * (1.0f / dt);
  }

  if (updateRotation && moved.sqrMagnitude() > 1e-12f) {
    Vec3 f = object().forward();
    float yaw = std::atan2(f.x, f.z) * kRad2Deg;
    float want = std::atan2(moved.x, moved.z) * kRad2Deg;
    float turn = deltaAngle(yaw, want);
    float maxTurn = std::max(0.0f, finiteOr(angularSpeed)) * dt;
    if (std::fabs(turn) > 1e-4f) object().setRotation(Quat::euler(0.0f, yaw + std::clamp(turn, -maxTurn, maxTurn), 0.0f));
  }
}

}  // namespace kalkan
