#pragma once

namespace kalkan {

// Touches, pointer, keys, virtual buttons and joystick axes for one frame.
class Input {
 public:
  // Clears what held for one frame only (keys that went down, touch deltas).
  void endFrame() {}
};

}  // namespace kalkan
