#pragma once

namespace kalkan {

class TypeRegistry;

// The hero-and-soldier kit and the horse kit.
void registerKitTypes(TypeRegistry& r);

}  // namespace kalkan
