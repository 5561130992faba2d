#pragma once
#include "platform/physics/Collider.h"

namespace kalkan {

// A capsule along one of the object's axes (0 x, 1 y, 2 z); `height` includes both caps.
// Its radius scales with the larger of the two other axes.
class CapsuleShape : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  static void describe(Describer<CapsuleShape>& d);
  WorldShape worldShape() const override;
};

}  // namespace kalkan
