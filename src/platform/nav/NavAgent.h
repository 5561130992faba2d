#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"

namespace kalkan {

class NavWorld;

// Moves its object across the scene's NavSurface areas to a destination, in straight
// lines (there are no obstacles to steer around), on scaled time.
//
// - setDestination clamps a point off the surface to the nearest point on it (at
//   walking height) and returns true; it returns false, changing nothing, when the agent
//   is disabled, stands off the surface, or the scene has no surface.
// - The path is computed on the agent's first update in a later frame: pathPending() is
//   true until then. remainingDistance() is the straight distance to the destination
//   while pending or with a path, and 0 without one; never NaN or infinite.
// - Speed ramps up by `acceleration` (non-positive: at once) to `speed`; with
//   autoBraking it slows to arrive. Arrival is remainingDistance() <= stoppingDistance:
//   the agent then stands with a velocity of exactly zero and keeps its path.
// - An agent whose object is placed off the surface (by code) does not move and
//   isOnNavMesh() is false; it keeps its destination and walks on once put back.
// - A step that would leave the surface slides along the edge of the area it is on.
// - isStopped halts the agent at once; resuming accelerates from standstill.
// - With updateRotation the object turns about world up towards its motion at
//   `angularSpeed` degrees per second.
// - autoRepath, radius and height are kept as the scene sets them: straight paths on a
//   fixed surface never go stale, and agents do not avoid each other.
class NavAgent : public Component {
 public:
  float speed = 3.5f;
  float angularSpeed = 120.0f;
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  bool autoRepath = true;
  bool updateRotation = true;
  float radius = 0.5f;
  float height = 2.0f;
  bool autoBraking = true;

  static void describe(Describer<NavAgent>& d);
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

  // The agent halts within this much past its stopping distance (float steps seldom land
  // on it exactly).
  static constexpr float kArriveSlack = 1e-4f;

  bool setDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool pathPending() const { return pathPending_; }
  bool hasPath() const { return hasPath_; }
  float remainingDistance() const;
  // Within the stopping distance as the agent itself counts it (with kArriveSlack): what
  // callers should test instead of comparing remainingDistance() with stoppingDistance.
  bool withinStoppingDistance() const { return remainingDistance() <= stoppingDistance + kArriveSlack; }
  const Vec3& velocity() const { return velocity_; }
  bool isStopped() const { return isStopped_; }
  void setStopped(bool on);
  void stop() { setStopped(true); }
  void resume() { setStopped(false); }
  void resetPath();
  bool isOnNavMesh() const;
  // Places the agent at a point of the surface, dropping its path; false (nothing
  // moves) when the point is off the surface.
  bool warp(const Vec3& position);
  // Where the agent's simulation has it: its object's position after its last step.
  const Vec3& nextPosition() const { return nextPosition_; }

 private:
  NavWorld* world() const;
  void arrive();

  mutable std::shared_ptr<NavWorld> world_;
  mutable int area_ = -1;          // area stood on at the last query
  Vec3 destination_;
  Vec3 velocity_;
  Vec3 nextPosition_;
  float currentSpeed_ = 0.0f;
  bool pathPending_ = false;
  bool hasPath_ = false;
  bool isStopped_ = false;
  bool onNavMesh_ = false;        // as of the last step, for scenarios
  std::uint64_t requestFrame_ = 0;
};

}  // namespace kalkan
