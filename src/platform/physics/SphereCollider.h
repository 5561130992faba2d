#pragma once
#include "platform/physics/Collider.h"

namespace kalkan {

// A sphere; under a non-uniform scale it takes the largest axis.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  static void describe(Describer<SphereCollider>& d);
  WorldShape worldShape() const override;
};

}  // namespace kalkan
