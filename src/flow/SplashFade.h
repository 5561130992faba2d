#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Image.h"

namespace kalkan {

// The splash screen: fades the logo in, holds it, fades it out and loads the next
// scene directly, with no loading overlay.
class SplashFade : public Component {
 public:
  Ref<Image> splashImage;
  std::string loadLevel;

  static void describe(Describer<SplashFade>& d) {
    d.field("splashImage", &SplashFade::splashImage, kRequired).field("loadLevel", &SplashFade::loadLevel, kSceneName);
  }

  void onStart() override { startRoutine(Sequence()); }

 private:
  Routine Sequence();
};

}  // namespace kalkan
