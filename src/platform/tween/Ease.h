#pragma once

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

// t outside [0, 1] (or NaN) is clamped first, so the result is always in [0, 1].
float ease(Ease curve, float t);

}  // namespace kalkan
