#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"

namespace kalkan {

template <class T>
class Describer;

// A slider over [minValue, maxValue]. The value is always inside the range (a range
// given the wrong way round counts from the smaller end to the larger) and whole when
// wholeNumbers is set. Listeners hear a value only when it actually changed.
class Slider : public Component {
 public:
  float value() const { return constrain(value_); }
  // Non-finite values are ignored.
  void setValue(float v);
  void setValueQuietly(float v);
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // Changing the range or rounding re-fits the value, notifying when it moved.
  void setMinValue(float v);
  void setMaxValue(float v);
  void setWholeNumbers(bool on);
  // The value's place from minValue (0) to maxValue (1); 0 for an empty range.
  float normalizedValue() const;
  void setNormalizedValue(float t);

  EventOf<float> onValueChanged;

  void onCreate() override { value_ = value(); }
  static void describe(Describer<Slider>& d);

 private:
  float constrain(float v) const;
  void refit(float before);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
};

}  // namespace kalkan
