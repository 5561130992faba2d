/*
 * Keeps colour channels finite and runs at most one cross-fade of the drawn opacity.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/UiTweens.h"

namespace kalkan {

Graphic::~Graphic() = default;

void Graphic::setColor(const Color& c) {
  color_ = {finiteOr(c.r, color_.r), finiteOr(c.g, color_.g), finiteOr(c.b, color_.b), finiteOr(c.a, color_.a)};
}

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // Comes before the instant path too, or the old fade's next step would overwrite the new alpha.
  crossFade_.kill();
  // The negated test also catches NaN, which Tweens would refuse.
  if (!(duration > 0.0f) || !std::isfinite(duration)) {
    setDrawnAlpha(alpha);
    return;
  }
  crossFade_ = tweenDrawnAlpha(engine().tweens(), this, alpha, duration).setIgnoreTimeScale(ignoreTimeScale);
}

void Graphic::describe(Describer<Graphic>& d) {
  d.field("color", &Graphic::color_).state("canvasRendererAlpha", &Graphic::drawnAlpha_);
}

}  // namespace kalkan
