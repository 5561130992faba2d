/*
 * Binds a label's string member directly to the field "text".
 */
#include "platform/ui/Text.h"

#include "platform/reflect/Registry.h"

namespace kalkan {

void Text::describe(Describer<Text>& d) { d.field("text", &Text::text_); }

}  // namespace kalkan
