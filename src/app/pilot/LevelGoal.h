#pragma once
#include "app/pilot/Autopilot.h"

namespace kalkan {

class Engine;

// The goal a person would have in the active scene: walk into the capture zone, fight,
// and leave by the closing menu's "Menu" button once it shows.
AutopilotGoal levelGoal(Engine& engine);

}  // namespace kalkan
