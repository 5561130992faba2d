/*
 * Puts the engine clock back to normal speed, time scale 1.
 */
#include "progression/Over.h"

#include "platform/scene/Engine.h"

namespace kalkan {

void Over::GameOver() { engine().clock().setTimeScale(1.0f); }

}  // namespace kalkan
