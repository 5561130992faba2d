#include "platform/tween/Tweens.h"

namespace kalkan {
void Tweens::update(float) {}
void Tweens::killTarget(const Trackable*) {}
}  // namespace kalkan
