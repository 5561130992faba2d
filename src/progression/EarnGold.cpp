/*
 * Shows the gold box at start while its key is unset; GoldEarned sets the key without saving.
 */
#include "progression/EarnGold.h"

#include "flow/Progress.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"

namespace kalkan {

void EarnGold::onStart() {
  if (SceneObject* box = GoldBox.get()) box->setActive(!isFlagSet(engine().prefs(), kKey));
}

void EarnGold::GoldEarned() { engine().prefs().setInt(kKey, 1); }

}  // namespace kalkan
