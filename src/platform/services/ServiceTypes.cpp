#include "platform/services/ServiceTypes.h"

#include "platform/scene/Registry.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Localization.h"

namespace kalkan {

void registerServiceTypes(TypeRegistry& r) {
  r.add<AudioSource>("AudioSource");
  r.add<LocalizedText>("LocalizedText");
}

}  // namespace kalkan
