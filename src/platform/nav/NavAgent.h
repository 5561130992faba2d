#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class NavWorld;
struct NavCrowdAgent;

// Moves its object across the scene's navigation mesh to a destination along the shortest
// walkable path, as one of the scene's crowd (agents steer around each other), on scaled time.
//
// - setDestination moves a point off the mesh to the nearest point on it (at walking
//   height) and returns true; it returns false, changing nothing, when the agent is
//   disabled, stands off the mesh, or the scene has none. Setting a new destination
//   re-plans from where the agent is; a path cut by a new obstacle is re-planned too.
// - The path is planned at the crowd's step in a later frame: pathPending() is true until
//   then. remainingDistance() is the length of the path still to walk (the straight
//   distance while pending or once arrived), 0 without a path; never NaN or infinite.
// - Speed ramps up by `acceleration` (non-positive: at once) to `speed` and slows on the
//   last stretch. Arrival is remainingDistance() <= stoppingDistance: the agent then
//   stands with a velocity of exactly zero and keeps its path; with no stopping distance it
//   stands on the destination itself.
// - An agent whose object is placed off the mesh (by code) does not move and onSurface()
//   is false; it keeps its destination and walks on once put back. Placing it elsewhere on
//   the mesh makes it walk on from there.
// - A halted agent stops at once; resuming accelerates from standstill.
// - With updateRotation the object turns about world up towards its motion at
//   `angularSpeed` degrees per second.
// - radius and height size the agent in the crowd (the mesh itself keeps the surface's
//   agent radius off walls); autoBraking and autoRepath are kept as the scene sets them:
//   the crowd always brakes on the last stretch and re-plans a path gone stale.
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
  void onActivate() override;
  void onDeactivate() override;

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
  // Faster than 0.1 m/s; a change either way is raised as a StateChanged.
  bool walking() const { return velocity_.sqrMagnitude() > 0.01f; }
  bool halted() const { return halted_; }
  void setHalted(bool on);
  void stop() { setHalted(true); }
  void resume() { setHalted(false); }
  void clearPath();
  bool onSurface() const;
  // Places the agent at a point of the surface, dropping its path; false (nothing
  // moves) when the point is off the surface.
  bool placeAt(const Vec3& position);
  // Where the agent's simulation has it: its object's position after its last step.
  const Vec3& nextPosition() const { return nextPosition_; }

  // Called by the navigation world after each crowd step with this agent's crowd record,
  // or null when the agent is not in the crowd (off the mesh).
  void crowdStepped(const NavCrowdAgent* crowdAgent, float dt);

 private:
  NavWorld* world() const;
  void arrive();
  void setMotion(const Vec3& v);
  void turnTowards(const Vec3& moved, float dt);

  mutable NavWorld* world_ = nullptr;  // the engine's module, which outlives every object
  int handle_ = -1;
  Vec3 destination_;
  Vec3 velocity_;
  Vec3 nextPosition_;
  float currentSpeed_ = 0.0f;
  // The cosine and sine of the last turning step, kept while it stays the same.
  float turnStep_ = -1.0f, turnCos_ = 1.0f, turnSin_ = 0.0f;
  bool pathPending_ = false;
  bool hasPath_ = false;
  bool halted_ = false;
  bool onSurface_ = false;        // as of the last step, for scenarios
};

}  // namespace kalkan
