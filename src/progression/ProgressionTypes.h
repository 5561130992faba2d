#pragma once

namespace kalkan {

class TypeRegistry;

// Counters, the level referee and their companions; also resets the statics they share.
void registerProgressionTypes(TypeRegistry& r);

}  // namespace kalkan
