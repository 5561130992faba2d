#pragma once
#include "platform/physics/Collider.h"

namespace kalkan {

// A sphere; under a non-uniform scale it takes the largest axis.
class BallShape : public Collider {
 public:
  float radius = 0.5f;

  static void describe(Describer<BallShape>& d);
  WorldShape worldShape() const override;
};

}  // namespace kalkan
