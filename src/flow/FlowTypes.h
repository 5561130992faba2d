#pragma once
#include "platform/scene/Registry.h"

namespace kalkan {
void registerFlowTypes(TypeRegistry& r);
}  // namespace kalkan
