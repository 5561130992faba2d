#pragma once
#include <functional>

#include "platform/core/Math.h"

namespace kalkan {

class SceneObject;

// The device screen and the main camera's aspect.
class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  void setSize(int w, int h) {
    if (w <= 0 || h <= 0 || (w == width_ && h == height_)) return;
    width_ = w;
    height_ = h;
    if (observer_.resized && unobserved_ == 0) observer_.resized(w, h);
  }
  float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

  // Told of what drivers do to the screen (a recording listens here): every tap on a
  // widget by its object (landing at its centre), every click at a point that a widget
  // took, and every change of size.
  struct Observer {
    std::function<void(const SceneObject& widget)> tapped;
    std::function<void(const SceneObject& widget, Vec2 point)> clicked;
    std::function<void(int w, int h)> resized;
  };
  void setObserver(Observer o) { observer_ = std::move(o); }
  const Observer* observer() const { return unobserved_ == 0 ? &observer_ : nullptr; }
  // Drivers recorded by their switch (the autopilot) act unobserved.
  void hideDrivers(bool on) { unobserved_ += on ? 1 : -1; }

 private:
  int width_ = 1920;
  int height_ = 1080;
  Observer observer_;
  int unobserved_ = 0;
};

}  // namespace kalkan
