#include "platform/physics/Physics.h"

namespace kalkan {
void Physics::step(float) {}
}  // namespace kalkan
