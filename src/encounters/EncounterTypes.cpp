#include "encounters/EncounterTypes.h"

#include "encounters/Bot.h"
#include "encounters/CaptureSystem.h"
#include "encounters/Wolf.h"

namespace kalkan {

namespace {
// The companions fighting on the player's side.
void registerCompanionTypes(TypeRegistry& r) {
  r.add<Companion>("Companion");
  r.add<Bot, Companion>("Bot");
  r.add<Wolf, Companion>("Wolf");
}
}  // namespace

void registerEncounterTypes(TypeRegistry& r) {
  r.add<CaptureSystem>("CaptureSystem");
  registerCompanionTypes(r);
}

}  // namespace kalkan
