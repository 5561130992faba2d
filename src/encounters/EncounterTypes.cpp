#include "encounters/EncounterTypes.h"

#include "encounters/CaptureSystem.h"

namespace kalkan {

void registerEncounterTypes(TypeRegistry& r) {
  r.add<CaptureSystem>("CaptureSystem");
}

}  // namespace kalkan
