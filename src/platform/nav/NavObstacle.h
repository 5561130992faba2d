#pragma once
#include <memory>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class NavWorld;

// A box cut out of the navigation mesh while the game runs: a closed door, a breakable wall
// still standing, a cart across a road. While `blocking` (and enabled, on an active object)
// agents plan around it and a path through it is re-planned; unblocked, the way is open
// again. The box is `size` around `center` in the object's space, turned with the object
// about world up and scaled with it; moving the object moves the cut at the next frame.
//   {"type": "NavObstacle", "size": [4, 3, 0.5], "blocking": true}
// Doors call setBlocking(false) when they open; a broken wall calls it once.
class NavObstacle : public Component {
 public:
  Vec3 size = Vec3::one();
  Vec3 center;
  bool blocking = true;

  static void describe(Describer<NavObstacle>& d);
  void onActivate() override;
  void onDeactivate() override;
  void onAfterUpdate() override;

  void setBlocking(bool on);
  void block() { setBlocking(true); }
  void unblock() { setBlocking(false); }
  bool isBlocking() const { return blocking && running(); }

 private:
  void place();
  void lift();
  struct Box {
    Vec3 center, half;
    float yaw = 0;
    bool operator==(const Box&) const = default;
  };
  Box box() const;

  NavWorld* world_ = nullptr;  // the engine's module, which outlives every object
  int handle_ = -1;
  Box placed_;
};

}  // namespace kalkan
