#include "flow/SplashFade.h"

#include "platform/scene/Engine.h"
#include "platform/load/SceneLoader.h"

namespace kalkan {

Routine SplashFade::Sequence() {
  if (Image* img = splashImage.get()) {
    img->setDrawnAlpha(0.0f);
    img->crossFadeAlpha(1.0f, 1.5f, false);
  }
  co_await wait(2.5f);
  if (Image* img = splashImage.get()) img->crossFadeAlpha(0.0f, 3.4f, false);
  // The next scene comes 0.05 s before the fade-out would end.
  co_await wait(3.35f);
  engine().module<SceneLoader>().loadScene(loadLevel);
  co_await wait(5.5f);
}

}  // namespace kalkan
