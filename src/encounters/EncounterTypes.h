#pragma once
#include "platform/scene/Registry.h"

namespace kalkan {
void registerEncounterTypes(TypeRegistry& r);
}  // namespace kalkan
