#pragma once
#include "platform/physics/Collider.h"

namespace kalkan {

// An oriented box: it turns with its object and scales with its scale in the world.
class BoxShape : public Collider {
 public:
  Vec3 size = Vec3::one();

  static void describe(Describer<BoxShape>& d);
  WorldShape worldShape() const override;
};

}  // namespace kalkan
