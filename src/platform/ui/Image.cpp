/*
 * Registers the picture and its fill fraction as named fields.
 */
#include "platform/ui/Image.h"

#include "platform/reflect/Registry.h"

namespace kalkan {

void Image::describe(Describer<Image>& d) {
  d.field("sprite", &Image::sprite_).field("fill", &Image::fill_);
}

}  // namespace kalkan
