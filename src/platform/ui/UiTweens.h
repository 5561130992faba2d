#pragma once
#include "platform/core/Ref.h"
#include "platform/tween/Tweens.h"

namespace kalkan {

class Graphic;
class Slider;

// Tweens of widgets, over the tween layer's own steps. Each dies with its widget; a
// missing widget is skipped with a warning and gives a dead handle.
// The alpha of an image's (or text's) colour.
TweenRef tweenFade(Tweens& tweens, const Ref<Graphic>& graphic, float alpha, float duration);
// The drawn opacity of a graphic, linear (what a cross-fade animates).
TweenRef tweenDrawnAlpha(Tweens& tweens, const Ref<Graphic>& graphic, float alpha, float duration);
// A slider's value; each change notifies the slider's listeners.
TweenRef tweenSliderValue(Tweens& tweens, const Ref<Slider>& slider, float value, float duration);

}  // namespace kalkan
