#pragma once

namespace kalkan {

// The device screen and the main camera's aspect.
class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  void setSize(int w, int h) {
    if (w > 0 && h > 0) { width_ = w; height_ = h; }
  }
  float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

 private:
  int width_ = 1920;
  int height_ = 1080;
};

}  // namespace kalkan
