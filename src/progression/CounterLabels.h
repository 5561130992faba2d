#pragma once
#include <initializer_list>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace kalkan {

// Writes a counter in decimal (with its minus sign) to each label that is set.
inline void showCounter(int value, std::initializer_list<const Ref<Text>*> labels) {
  const std::string s = std::to_string(value);
  for (const Ref<Text>* l : labels)
    if (Text* t = l->get()) t->setText(s);
}

}  // namespace kalkan
