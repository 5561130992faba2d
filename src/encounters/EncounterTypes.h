/*
 * Declares the entry point that is handed the type registry.
 */
#pragma once
#include "platform/reflect/Registry.h"

namespace kalkan {
void registerEncounterTypes(TypeRegistry& r);
}  // namespace kalkan
