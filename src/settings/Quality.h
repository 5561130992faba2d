#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Dropdown;

// The graphics quality: the player's stored choice (kKey, the engine level
// plus 1; 0 never chosen) or, on a first start, the device's memory: more than 6000 MB
// starts at the highest level (and stores it); smaller devices keep the engine's
// default until the player chooses. Levels 1 and 2 also lower the render resolution
// (fixed-DPI factor 0.5 and 0.75), which follows a new choice from the next start on.
class Quality : public Component {
 public:
  static constexpr SavedKey kKey{"QualityLevel"};
  static constexpr int kHighMemoryMb = 6001;

  static void describe(Describer<Quality>& d);
  void onStart() override;

  void PlayerQualityLevel();
  void SetQualityLevel();

  Ref<Dropdown> qualityDropdown;
  int DeviceRam = 0;
};

}  // namespace kalkan
