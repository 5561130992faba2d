#pragma once
#include <cmath>

#include "platform/core/Math.h"

namespace kalkan {

// Easing curves: pure functions of t in [0, 1] with ease(0) = 0 and ease(1) = 1.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
};

// The curve a tween gets unless its caller picks another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t outside [0, 1] (or NaN) is clamped first, so the result is always in [0, 1]. Inline:
// every running tween asks every frame.
[[gnu::always_inline]] inline float ease(Ease curve, float t) {
  t = clamp01(t);
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * kPi));
  }
  return t;
}


}  // namespace kalkan
