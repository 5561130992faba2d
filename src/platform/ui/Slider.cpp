/*
 * Keeps a number inside a range and tells listeners when it moves. New values pass through
 * constrain(), and the range and rounding setters share refit(), which compares the value before
 * and after.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

float Slider::constrain(float v) const {
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  v = std::clamp(finiteOr(v, lo), lo, hi);
  if (wholeNumbers_) {
    v = std::round(v);
    // Rounding can leave the range: in 1.4 to 3.6, 1.4 rounds to 1 and becomes 2, while 3.6 rounds
    // to 4 and becomes 3.
    if (v < lo) v = std::ceil(lo);
    if (v > hi) v = std::floor(hi);
    if (v < lo) v = lo;  // no whole number inside the range: its lower end
  }
  return v;
}

void Slider::setValue(float v) {
  if (!std::isfinite(v)) return;
  const float before = value();
  value_ = constrain(v);
  if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::setValueQuietly(float v) {
  if (std::isfinite(v)) value_ = constrain(v);
}

void Slider::refit(float before) {
  value_ = value();
  if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::setMinValue(float v) {
  if (!std::isfinite(v) || v == minValue_) return;
  const float before = value();
  minValue_ = v;
  refit(before);
}

void Slider::setMaxValue(float v) {
  if (!std::isfinite(v) || v == maxValue_) return;
  // Read before the range changes, since value() fits to the current one: 8 in 0 to 10 becomes 5
  // when the maximum drops to 5.
  const float before = value();
  maxValue_ = v;
  refit(before);
}

void Slider::setWholeNumbers(bool on) {
  if (on == wholeNumbers_) return;
  const float before = value();
  wholeNumbers_ = on;
  refit(before);
}

// A reversed range works too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
float Slider::normalizedValue() const { return clamp01(safeDiv(value() - minValue_, maxValue_ - minValue_)); }

void Slider::setNormalizedValue(float t) {
  if (std::isfinite(t)) setValue(lerp(minValue_, maxValue_, clamp01(t)));
}

void Slider::describe(Describer<Slider>& d) {
  d.field("minValue", &Slider::minValue_)
      .field("maxValue", &Slider::maxValue_)
      .field("wholeNumbers", &Slider::wholeNumbers_)
      .field("value", &Slider::value_)
      .field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace kalkan
