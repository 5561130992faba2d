#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The key "k" saves a screenshot at twice the screen resolution as "ScreenShoot" + n +
// ".png". n starts at the first number not yet taken in the screenshot folder and
// skips taken ones, so earlier runs' screenshots are kept.
class SS : public Component {
 public:
  static constexpr int kSizeFactor = 2;
  static void describe(Describer<SS>& d);
  void onAfterUpdate() override;

  static std::string fileName(int n) { return "ScreenShoot" + std::to_string(n) + ".png"; }

  bool takeHiResShot = false;
  int i = 0;
};

}  // namespace kalkan
