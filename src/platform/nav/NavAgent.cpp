#include "platform/nav/NavAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavWorld.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {
// With no stopping distance, how close the crowd brings the agent before it steps on the spot.
constexpr float kSnapDistance = 0.05f;
}  // namespace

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
      .state("halted", &NavAgent::halted_)
      .state("onSurface", &NavAgent::onSurface_)
      .op("stop", &NavAgent::stop)
      .op("resume", &NavAgent::resume)
      .op("clearPath", &NavAgent::clearPath);
}

NavWorld* NavAgent::world() const {
  if (!world_) world_ = &NavWorld::of(engine());
  return world_;
}

void NavAgent::onActivate() {
  nextPosition_ = object().position();
  handle_ = world()->addAgent(*this);
  onSurface_ = world()->agent(handle_).crowdIndex >= 0;
}

void NavAgent::onDeactivate() {
  if (handle_ >= 0) world()->removeAgent(handle_);
  handle_ = -1;
  setMotion({});
}

bool NavAgent::onSurface() const {
  if (!running() || handle_ < 0 || !world()->mesh()) return false;
  const auto& s = world()->agent(handle_);
  const Vec3 pos = object().position();
  if (s.crowdIndex >= 0 && pos == s.written) return true;
  return world()->standsOn(pos);
}

bool NavAgent::setDestination(const Vec3& target) {
  if (!target.isFinite() || !onSurface()) return false;
  Vec3 onMesh;
  dtPolyRef ref = 0;
  if (!world()->nearestPoint(target, onMesh, &ref)) return false;
  destination_ = onMesh;
  pathPending_ = true;
  world()->requestMove(handle_, ref);
  return true;
}

float NavAgent::remainingDistance() const {
  if (!pathPending_ && !hasPath_) return 0.0f;
  if (pathPending_ || handle_ < 0) return finiteOr(distance(object().position(), destination_));
  return world()->remainingAlongPath(handle_);
}

void NavAgent::setHalted(bool on) {
  if (on == halted_) return;
  halted_ = on;
  setMotion({});
  if (handle_ < 0) return;
  auto& s = world()->agent(handle_);
  if (on) {
    const bool wanted = s.wantsMove, arrived = s.arrived;
    world()->clearMove(handle_);
    s.wantsMove = wanted;  // kept for resume
    s.arrived = arrived;
  } else {
    s.requested = false;
    s.requestFrame = 0;  // walks on at the next step, no new wait
  }
}

void NavAgent::clearPath() {
  pathPending_ = false;
  hasPath_ = false;
  setMotion({});
  if (handle_ >= 0) world()->clearMove(handle_);
}

bool NavAgent::placeAt(const Vec3& position) {
  if (!position.isFinite() || handle_ < 0) return false;
  Vec3 p;
  if (!world()->standsOn(position, &p)) return false;
  object().setPosition(p);
  world()->teleport(handle_, p);
  onSurface_ = true;
  nextPosition_ = p;
  clearPath();
  return true;
}

void NavAgent::arrive() { setMotion({}); }

void NavAgent::setMotion(const Vec3& v) {
  const bool was = walking();
  velocity_ = v;
  if (walking() != was) changed();
}

void NavAgent::crowdStepped(const NavCrowdAgent* ag, float dt) {
  NavWorld& w = *world();
  auto& s = w.agent(handle_);
  const Vec3 pos = object().position();
  nextPosition_ = pos;
  onSurface_ = ag != nullptr;
  // A request made in one frame is answered by the next frame's step.
  if (pathPending_ && engine().frame() > s.requestFrame) {
    pathPending_ = false;
    hasPath_ = ag == nullptr || ag->target != NavCrowdAgent::Target::Failed;
  }
  if (!ag) {
    arrive();
    return;
  }
  const bool moving = hasPath_ && !halted_ && !s.arrived && s.requested;
  if (!moving) arrive();
  if (!(dt > 0.0f)) return;
  Vec3 next{ag->pos.x, 0.0f, ag->pos.z};
  next.y = w.groundHeightAt(next, ag->pos.y);
  if (!moving) {
    // Standing agents are only ever pushed aside by the crowd.
    if (std::hypot(next.x - pos.x, next.z - pos.z) > 1e-4f) {
      object().setPosition(next);
      w.stepped(s, next);
      nextPosition_ = next;
    }
    return;
  }
  const float stopAt = std::max(0.0f, finiteOr(stoppingDistance));
  // The crowd brakes towards the end without ever quite getting there: with no stopping
  // distance the agent steps onto the destination once it is close.
  const bool onLastLeg = ag->onLastLeg();
  object().setPosition(next);
  w.stepped(s, next);
  s.remainingFrame = ~std::uint64_t{0};
  // Only the last leg can end the walk; the way left along a longer path is measured only
  // when someone asks for it.
  float left = onLastLeg ? remainingDistance() : std::numeric_limits<float>::infinity();
  if (onLastLeg && stopAt <= kArriveSlack && left <= kSnapDistance) {
    next = destination_;
    object().setPosition(next);
    w.teleport(handle_, next);
    left = 0.0f;
  }
  nextPosition_ = next;
  Vec3 moved = next - pos;
  moved.y = 0.0f;
  if (onLastLeg && left <= stopAt + kArriveSlack) {
    w.clearMove(handle_);
    auto& now = w.agent(handle_);
    now.wantsMove = true;
    now.requested = true;
    now.arrived = true;
    arrive();
  } else {
    setMotion({ag->vel.x, 0.0f, ag->vel.z});
  }
  turnTowards(moved, dt);
}

void NavAgent::turnTowards(const Vec3& moved, float dt) {
  if (!updateRotation) return;
  const float ml = std::sqrt(moved.x * moved.x + moved.z * moved.z);
  if (!(ml > 1e-6f)) return;
  const Vec3 f = object().forward();
  const float fl = std::sqrt(f.x * f.x + f.z * f.z);
  // Facing straight up or down reads as facing along +Z.
  const float fx = fl > 1e-6f ? f.x / fl : 0.0f, fz = fl > 1e-6f ? f.z / fl : 1.0f;
  const float mx = moved.x / ml, mz = moved.z / ml;
  // The turn wanted, as its sine and cosine (positive: towards +X from +Z).
  const float sinT = mx * fz - mz * fx, cosT = mx * fx + mz * fz;
  constexpr float kFacing = 1.75e-6f;  // a ten-thousandth of a degree
  if (cosT > 0.0f && std::fabs(sinT) <= kFacing) return;
  const float maxTurn = std::max(0.0f, finiteOr(angularSpeed)) * dt;
  float dx = mx, dz = mz;
  if (maxTurn < 180.0f) {
    if (maxTurn != turnStep_) {
      turnStep_ = maxTurn;
      turnCos_ = std::cos(maxTurn * kDeg2Rad);
      turnSin_ = std::sin(maxTurn * kDeg2Rad);
    }
    if (cosT < turnCos_) {
      // Farther than one step allows: as far as it may, the shorter way round.
      const float sn = sinT >= 0.0f ? turnSin_ : -turnSin_;
      dx = fx * turnCos_ + fz * sn;
      dz = fz * turnCos_ - fx * sn;
    }
  }
  object().setRotation(Quat::yawTowards(dx, dz));
}

}  // namespace kalkan
