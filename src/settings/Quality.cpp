/*
 * Applies the graphics level at start from the stored choice or, without one, from the device's
 * memory, and stores a new choice made in the dropdown. Stored values are one above the engine's
 * level, which leaves 0 free to mean no choice.
 */
#include "settings/Quality.h"

#include <string>

#include "platform/scene/Engine.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Dropdown.h"

namespace kalkan {

void Quality::describe(Describer<Quality>& d) {
  d.saves(kKey)
      .field("qualityDropdown", &Quality::qualityDropdown)
      .state("DeviceRam", &Quality::DeviceRam)
      .op("PlayerQualityLevel", &Quality::PlayerQualityLevel)
      .op("SetQualityLevel", &Quality::SetQualityLevel);
}

void Quality::onStart() {
  // Read first, because PlayerQualityLevel decides by it.
  DeviceRam = engine().module<Services>().system().memoryMb();
  PlayerQualityLevel();
}

void Quality::PlayerQualityLevel() {
  Graphics& g = engine().module<Services>().graphics();
  const int stored = engine().prefs().getInt(kKey);
  if (stored >= 1 && stored <= Graphics::kLevels) {
    g.setQualityLevel(stored - 1);
    log().info(std::to_string(stored));
    if (Dropdown* dd = qualityDropdown.get()) dd->setValue(stored - 1);
    // A stored 2, for example, sets level 1 and factor 0.75; from 3 up the factor is 1.
    g.setFixedDpiFactor(stored == 1 ? 0.5f : stored == 2 ? 0.75f : 1.0f);
    return;
  }
  // Any other value outside the range changes nothing.
  if (stored != 0) return;
  if (DeviceRam >= kHighMemoryMb) {
    g.setQualityLevel(Graphics::kLevels - 1);
    Dropdown* dd = qualityDropdown.get();
    if (dd) dd->setValue(Graphics::kLevels - 1);
    g.setFixedDpiFactor(1.0f);
    engine().prefs().setInt(kKey, (dd ? dd->value() : Graphics::kLevels - 1) + 1);
    return;
  }
  // Only shows the engine's level; this branch itself stores no choice.
  if (Dropdown* dd = qualityDropdown.get()) dd->setValue(g.qualityLevel());
}

void Quality::SetQualityLevel() {
  Dropdown* dd = qualityDropdown.get();
  if (!dd) return;
  const int level = dd->value();
  engine().module<Services>().graphics().setQualityLevel(level);
  engine().prefs().setInt(kKey, level + 1);
  log().info(std::to_string(level + 1));
}

}  // namespace kalkan
