#pragma once
#include "platform/reflect/Assets.h"
#include "platform/ui/Graphic.h"

namespace kalkan {

// An image widget: a picture drawn in its colour, optionally partly filled.
class Image : public Graphic {
 public:
  const Picture& sprite() const { return sprite_; }
  void setSprite(Picture p) { sprite_ = std::move(p); }
  // Fraction of the picture drawn, in [0, 1].
  float fill() const { return fill_; }
  void setFill(float f) { fill_ = std::isfinite(f) ? clamp01(f) : fill_; }

  void onCreate() override { fill_ = clamp01(fill_); }

  static void describe(Describer<Image>& d);

 private:
  Picture sprite_;
  float fill_ = 1.0f;
};

}  // namespace kalkan
