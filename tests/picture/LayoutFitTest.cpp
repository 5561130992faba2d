#include <gtest/gtest.h>

#include <sstream>

#include "app/Game.h"
#include "platform/picture/ScenePicture.h"
#include "platform/scene/Engine.h"
#include "platform/load/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace kalkan;

namespace {

// A label smaller than this is not read on a phone.
constexpr int kSmallestText = 9;

const std::vector<std::pair<int, int>> kSizes = {{1920, 1080}, {1280, 720}, {800, 600}, {720, 1280}, {405, 720}};
// Device languages that start the game in each of the six.
const std::vector<std::string> kLanguages = {"tr", "en", "ar", "ru", "es", "unknown"};

bool isWidget(const SceneObject& o) {
  if (const auto* b = o.component<Button>(); b && b->enabled()) return b->interactable();
  const auto* t = o.component<Toggle>();
  const auto* s = o.component<Slider>();
  const auto* d = o.component<Dropdown>();
  return (t && t->enabled()) || (s && s->enabled()) || (d && d->enabled());
}

bool isUnder(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

struct Drawn {
  SceneObject* object;
  PixelRect rect;
  int order;
};

bool overlap(const PixelRect& a, const PixelRect& b, float margin) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > margin && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > margin;
}

// What a player would trip over on this screen as laid out now: a label that does not
// fit its box (or only at a size too small to read), two labels on one another, a widget
// off the screen or partly under another one. One line per fault.
std::vector<std::string> faultsOf(Engine& e, TextPainter& text) {
  std::vector<std::string> out;
  std::vector<Drawn> drawn;
  layOutScreen(e, [&](const LaidOut& l) { drawn.push_back({l.object, l.rect, static_cast<int>(drawn.size())}); });
  const float W = static_cast<float>(e.module<Screen>().width()), H = static_cast<float>(e.module<Screen>().height());
  // Whether anything that hides what is under it is drawn over the point after `d`.
  auto hiddenAt = [&](const Drawn& d, Vec2 p) -> const Drawn* {
    for (std::size_t i = static_cast<std::size_t>(d.order) + 1; i < drawn.size(); ++i)
      if (drawn[i].rect.contains(p) && takesClicks(*drawn[i].object) && !isUnder(drawn[i].object, d.object) &&
          !isUnder(d.object, drawn[i].object))
        return &drawn[i];
    return nullptr;
  };
  struct Label {
    const Drawn* d;
    PixelRect ink;
  };
  std::vector<Label> labels;
  for (const Drawn& d : drawn) {
    const Text* t = d.object->component<Text>();
    if (!t || !t->enabled() || t->text().empty() || t->visibleAlpha() <= 0 || d.rect.empty()) continue;
    if (hiddenAt(d, d.rect.center())) continue;
    const float size = ScenePainter::textSize(d.rect.height(), H);
    const TextPainter::Fit fit = text.fit(t->text(), size, d.rect.width(), d.rect.height());
    const int px = fit.px;
    const std::string name = d.object->path() + " \"" + t->text() + "\"";
    if (px < kSmallestText && px < static_cast<int>(size))
      out.push_back(name + ": too long for its box, drawn at " + std::to_string(px) + " px");
    else if (fit.width > d.rect.width())
      out.push_back(name + ": wider than its box");
    const Vec2 c = d.rect.center();
    const float h = static_cast<float>(TextPainter::lineStep(px) * (static_cast<int>(fit.lines.size()) - 1) + px);
    labels.push_back({&d, {c.x - fit.width * 0.5f, c.y - h * 0.5f, c.x + fit.width * 0.5f, c.y + h * 0.5f}});
  }
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      if (overlap(labels[i].ink, labels[j].ink, 2.0f))
        out.push_back(labels[i].d->object->path() + ": its text runs into " + labels[j].d->object->path() + "'s");
  for (const Drawn& d : drawn) {
    if (!isWidget(*d.object) || d.rect.empty()) continue;
    const PixelRect& r = d.rect;
    if (r.x0 < -0.5f || r.y0 < -0.5f || r.x1 > W + 0.5f || r.y1 > H + 0.5f) {
      out.push_back(d.object->path() + ": off the screen");
      continue;
    }
    int covered = 0, points = 0;
    const Drawn* by = nullptr;
    for (float fy : {0.2f, 0.5f, 0.8f})
      for (float fx : {0.15f, 0.5f, 0.85f}) {
        ++points;
        if (const Drawn* top = hiddenAt(d, {r.x0 + fx * r.width(), r.y0 + fy * r.height()})) {
          ++covered;
          by = top;
        }
      }
    // Wholly under a panel is a panel shown over it; partly under is a tap gone astray.
    if (covered > 0 && covered < points)
      out.push_back(d.object->path() + ": partly covered by " + by->object->path());
  }
  return out;
}

// Panels a scene shows now and then: each is looked at opened, one at a time.
const std::vector<std::string> kViews = {
    "Canvas/Settings",    "Canvas/Shop/Pair1/Secim", "HUD/MissionMenu", "HUD/Map",         "HUD/Inventory",
    "HUD/LevelMenu",      "HUD/OverMenu",            "HUD/ResultPanel", "HUD/CaptureBar",  "HUD/HorseControls",
    "HUD/Controls/BowUi", "HUD/WaveInfo",            "HUD/EnemyBar/Panel", "HUD/SettingsPanel"};

class LayoutFits : public ::testing::TestWithParam<std::string> {};

// Every scene laid out at every screen size in the language: what each view gets wrong,
// named by scene, size, language and widget.
TEST_P(LayoutFits, EverySceneAtEverySize) {
  std::ostringstream out, err;
  SessionOptions o;
  o.quiet = true;
  o.language = GetParam();
  auto s = GameSession::open(o, out, err);
  ASSERT_TRUE(s) << err.str();
  Engine& e = s->engine();
  TextPainter text;
  ASSERT_TRUE(text.ready()) << text.problem();
  std::vector<std::string> scenes;
  for (const auto& n : s->content().sceneNames()) scenes.push_back(n);
  // The menu first: its first visit applies the device's language for the rest.
  std::stable_partition(scenes.begin(), scenes.end(), [](const std::string& n) { return n == "Menu"; });
  int faults = 0;
  for (const std::string& scene : scenes) {
    ASSERT_TRUE(e.module<SceneLoader>().loadScene(scene)) << scene;
    for (int i = 0; i < 30; ++i) s->step();
    auto check = [&](const std::string& view) {
      for (auto [w, h] : kSizes) {
        e.module<Screen>().setSize(w, h);
        for (const std::string& f : faultsOf(e, text)) {
          if (++faults > 400) return;
          ADD_FAILURE() << scene << view << " at " << w << "x" << h << " in " << GetParam() << ": " << f;
        }
      }
    };
    check("");
    for (const std::string& path : kViews) {
      SceneObject* v = e.findAny(path);
      if (!v || v->ownActive()) continue;
      v->setActive(true);
      check(" with " + path);
      v->setActive(false);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutFits, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return info.param; });

}  // namespace
