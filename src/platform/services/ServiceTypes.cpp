#include "platform/services/ServiceTypes.h"

#include "platform/scene/Registry.h"
#include "platform/services/AudioSource.h"

namespace kalkan {

void registerServiceTypes(TypeRegistry& r) { r.add<AudioSource>("AudioSource"); }

}  // namespace kalkan
