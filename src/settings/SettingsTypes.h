#pragma once
#include "platform/scene/Registry.h"

namespace kalkan {
void registerSettingsTypes(TypeRegistry& r);
}  // namespace kalkan
