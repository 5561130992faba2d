#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class NavAgent;

// One waypoint of a path, as the scene data gives it:
//   {"pathTransform": "Route/A", "run": false, "moveSpeed": 2, "reachEvent": [...]}
struct PathTransform {
  bool run = false;
  Ref<SceneObject> pathTransform;
  float moveSpeed = 2.0f;
  Event reachEvent;
};

template <>
struct FieldTraits<PathTransform> {
  static constexpr const char* kind = "a waypoint ({\"pathTransform\", \"run\", \"moveSpeed\", \"reachEvent\"})";
  static bool read(const Json& v, PathTransform* out, FieldReader& r, std::string& err);
  static Json write(const PathTransform& v);
};

// Walks or runs `moveObject` along the waypoints, one leg at a time: each leg starts
// 0.2 s after MoveObject (the "Walk" or "Run" animator trigger, the waypoint as the
// agent's destination at the leg's speed), and arrival is checked 0.5 s into the leg and
// then every second. On arrival the waypoint's reachEvent fires and the next leg
// follows; after the last one the walk ends.
//
// StopMovement clears the agent's path and cancels the pending leg and the arrival
// check, so a stopped walk stays stopped; currentPointIndex is kept and MoveObject
// resumes towards the same waypoint. MoveObject after the last waypoint (or with none)
// does nothing.
class PathMovement : public Component {
 public:
  static constexpr float kLegDelay = 0.2f;
  static constexpr float kFirstCheck = 0.5f;
  static constexpr float kCheckPeriod = 1.0f;

  static void describe(Describer<PathMovement>& d);
  void onStart() override;

  void MoveObject();
  void MovingStart();
  void StopMovement();

  Ref<SceneObject> moveObject;
  std::vector<PathTransform> pathTransforms;
  bool updateDestination = false;

  int getCurrentPointIndex() const { return currentPointIndex; }

 private:
  void ArriveControl();
  NavAgent* agent() const;
  const PathTransform* current() const;

  int currentPointIndex = 0;
  Vec3 aimedAt;  // the waypoint's position at the last search
  static constexpr float kSamePointSq = 1e-10f;
};

}  // namespace kalkan
