#pragma once
#include <string_view>

#include "platform/core/Math.h"
#include "platform/scene/Engine.h"

namespace kalkan {

// Among the active objects with the tag, the one at the smallest squared distance from
// `from`; on a tie the first in the engine's list wins. Null when there is none.
inline SceneObject* nearestWithTag(const Engine& engine, std::string_view tag, const Vec3& from) {
  SceneObject* best = nullptr;
  float bestD2 = 0.0f;
  for (SceneObject* o : engine.findWithTag(tag)) {
    const float d2 = sqrDistance(o->position(), from);
    if (!best || d2 < bestD2) {
      best = o;
      bestD2 = d2;
    }
  }
  return best;
}

}  // namespace kalkan
