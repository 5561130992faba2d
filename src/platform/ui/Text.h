/*
 * Adds a stored string to what a Graphic already has.
 */
#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace kalkan {

// A text label.
class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }
  // Taken by value and moved into place.
  void setText(std::string t) { text_ = std::move(t); }

  static void describe(Describer<Text>& d);

 private:
  std::string text_;
};

}  // namespace kalkan
