#include "app/window/Picture.h"

#include "encounters/CaptureSystem.h"
#include "platform/kit/ArrowProjectile.h"
#include "platform/kit/HealthController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Slider.h"

namespace kalkan {

PictureHooks gamePictureHooks() {
  PictureHooks h;
  h.health = [](const SceneObject& o) -> std::optional<float> {
    if (auto* hc = o.component<HealthController>()) return hc->healthFraction();
    return std::nullopt;
  };
  h.isArrow = [](const SceneObject& o) { return o.component<ArrowProjectile>() != nullptr; };
  h.areaProgress = [](const SceneObject& o) -> std::optional<float> {
    auto* cs = o.component<CaptureSystem>();
    if (!cs) return std::nullopt;
    Slider* s = cs->captureSlider.tryGet();
    if (!s || !s->object().active()) return std::nullopt;
    return s->normalizedValue();
  };
  return h;
}

bool writeScreenshot(Engine& engine, ScenePainter& painter, const std::filesystem::path& file, std::string& err) {
  Pixels pic(engine.module<Screen>().width(), engine.module<Screen>().height());
  painter.draw(engine, pic);
  return writePng(file, pic, err);
}

std::string screenshotName(const std::string& name) {
  if (name.size() < 5 || name.size() > 200 || name.compare(name.size() - 4, 4, ".png") != 0) return {};
  if (name.front() == '.') return {};
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return {};
  return name;
}

}  // namespace kalkan
