/*
 * Declares the call that adds the flow components to a registry.
 */
#pragma once
#include "platform/reflect/Registry.h"

namespace kalkan {
void registerFlowTypes(TypeRegistry& r);
}  // namespace kalkan
