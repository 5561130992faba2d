#pragma once
#include "platform/scene/Component.h"

namespace kalkan {

// Weapon handling. The component itself grows here; for now it holds the two flags the
// counters, the level referee and the companions read. They are put back to false when
// an engine is made and whenever a scene is applied (a reset hook registered with the
// game's types), as a weapon component's start would.
class Silah : public Component {
 public:
  static bool Mount;      // the hero is riding
  static bool Swimmming;  // the hero or the horse is swimming
};

}  // namespace kalkan
