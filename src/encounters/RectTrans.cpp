/*
 * Rearranges the controls panel for narrow screens in a single pass when it is created. The aspect
 * ratio decides whether anything moves; the panel's own rectangle is stretched first, then two
 * other objects are placed.
 */
#include "encounters/RectTrans.h"

#include "platform/scene/Engine.h"
#include "platform/ui/ScreenRect.h"
#include "platform/scene/Screen.h"

namespace kalkan {

void RectTrans::describe(Describer<RectTrans>& d) {
  d.state("Analog", &RectTrans::Analog).field("Enemy", &RectTrans::Enemy);
}

void RectTrans::onCreate() {
  Analog = engine().findActive("Analog");
  // The main camera's aspect is the screen's.
  const Screen& screen = engine().module<Screen>();
  // The casts keep the fraction: 1024 by 768 gives about 1.33 and goes on, 1920 by 1080 gives
  // about 1.78 and returns.
  if (static_cast<double>(screen.width()) / static_cast<double>(screen.height()) > kWideAspect) return;
  auto place = [this](SceneObject* o, Vec2 at) {
    // An absent object is skipped silently; one without a ScreenRect is logged.
    if (!o) return;
    if (auto* rt = o->component<ScreenRect>()) rt->setAnchoredPosition(at);
    else log().warning("RectTrans: \"" + o->path() + "\" has no ScreenRect to move");
  };
  if (auto* rt = object().component<ScreenRect>()) rt->stretchToParent();
  else refuse("no ScreenRect to stretch");
  place(Analog.get(), {100.0f, 0.0f});
  place(Enemy.tryGet(), {0.0f, -100.0f});
}

}  // namespace kalkan
