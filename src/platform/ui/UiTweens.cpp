/*
 * Animates widget properties by pairing each with a TweenKind: one function records the starting
 * value in the track, the other writes the mixed value at progress e. The public functions make
 * the target finite, then startOn() checks the widget and hands the track to Tweens.
 */
#include "platform/ui/UiTweens.h"

#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace kalkan {

namespace {
// The cast is unchecked, so a kind must be started only on the widget type its functions expect.
Graphic& graphicOf(TweenTrack& t) { return *static_cast<Graphic*>(t.target); }
Slider& sliderOf(TweenTrack& t) { return *static_cast<Slider*>(t.target); }

constexpr TweenKind kFade{[](TweenTrack& t) { t.from.x = graphicOf(t).alpha(); },
                          [](TweenTrack& t, float e) { graphicOf(t).setAlpha(tweenMix(t.from.x, t.to.x, e)); }};
constexpr TweenKind kDrawnAlpha{
    [](TweenTrack& t) { t.from.x = graphicOf(t).drawnAlpha(); },
    [](TweenTrack& t, float e) { graphicOf(t).setDrawnAlpha(tweenMix(t.from.x, t.to.x, e)); }};
constexpr TweenKind kSliderValue{[](TweenTrack& t) { t.from.x = sliderOf(t).value(); },
                                 [](TweenTrack& t, float e) { sliderOf(t).setValue(tweenMix(t.from.x, t.to.x, e)); }};

template <class W>
TweenRef startOn(Tweens& tweens, const TweenKind& kind, const Ref<W>& widget, float to, float duration,
                 const char* missing) {
  // Checked before the widget is dereferenced below; a missing one logs a warning and returns an
  // empty handle.
  if (!widget) {
    tweens.log().warning(std::string("tween: ") + missing);
    return {};
  }
  TweenTrack t;
  t.target = widget.tryGet();
  t.to.x = to;
  return tweens.start(kind, *widget.tryGet(), t, duration);
}
}  // namespace

TweenRef tweenFade(Tweens& tweens, const Ref<Graphic>& graphic, float alpha, float duration) {
  return startOn(tweens, kFade, graphic, finiteOr(alpha), duration, "fade of a missing image skipped");
}

TweenRef tweenDrawnAlpha(Tweens& tweens, const Ref<Graphic>& graphic, float alpha, float duration) {
  return startOn(tweens, kDrawnAlpha, graphic, clamp01(alpha), duration, "cross-fade of a missing image skipped")
      .setEase(Ease::Linear);
}

TweenRef tweenSliderValue(Tweens& tweens, const Ref<Slider>& slider, float value, float duration) {
  // This argument is evaluated before startOn() makes its check, so the slider is tested here
  // before its value serves as the fallback.
  return startOn(tweens, kSliderValue, slider, slider ? finiteOr(value, slider->value()) : 0.0f, duration,
                 "value of a missing slider skipped");
}

}  // namespace kalkan
