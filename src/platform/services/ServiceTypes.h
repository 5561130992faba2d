#pragma once

namespace kalkan {
class TypeRegistry;
// Registers the component types of the services module (AudioSource, LocalizedText).
void registerServiceTypes(TypeRegistry& r);
}  // namespace kalkan
