#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tweens.h"

namespace kalkan {

template <class T>
class Describer;

// What images and text labels share: a colour whose alpha is their opacity, and the
// drawn opacity on top of it that cross-fades animate. No value stored here is ever
// NaN or infinite: a bad input keeps the old value.
class Graphic : public Component {
 public:
  ~Graphic() override = 0;

  const Color& color() const { return color_; }
  void setColor(const Color& c);
  // The colour's alpha. Left unclamped on purpose: fades may overshoot past 0 or 1.
  float alpha() const { return color_.a; }
  void setAlpha(float a) { color_.a = finiteOr(a, color_.a); }

  // Drawn opacity in [0, 1], separate from the colour.
  float drawnAlpha() const { return drawnAlpha_; }
  void setDrawnAlpha(float a) { drawnAlpha_ = std::isfinite(a) ? clamp01(a) : drawnAlpha_; }
  // Fades the drawn opacity linearly to `alpha` over `duration` seconds, replacing a
  // cross-fade still running. A duration of 0 or less sets it at once.
  void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // What a viewer sees: colour alpha times drawn opacity, in [0, 1].
  float visibleAlpha() const { return clamp01(color_.a) * drawnAlpha_; }

  static void describe(Describer<Graphic>& d);

 private:
  Color color_;
  float drawnAlpha_ = 1.0f;
  TweenRef crossFade_;
};

}  // namespace kalkan
