/*
 * Enters the component types in the registry under their names, with a factory that builds a
 * Services module from an engine's clock and log.
 */
#include "platform/services/ServiceTypes.h"

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Localization.h"
#include "platform/services/Services.h"

namespace kalkan {

void registerServiceTypes(TypeRegistry& r) {
  r.add<AudioSource>("AudioSource");
  r.add<LocalizedText>("LocalizedText");
  r.addModule<Services>([](Engine& e) { return std::make_shared<Services>(e.clock(), e.log()); });
}

}  // namespace kalkan
