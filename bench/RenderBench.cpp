#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>

#include "app/Game.h"
#include "app/window/Picture.h"
#include "platform/picture/ScenePicture.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Screen.h"

using namespace kalkan;

namespace {

// One frame of the tournament at 1280x720 with 2,000 soldiers on the field around the
// hero (most of them in view), the HUD on top: what the window draws 60 times a second.
void BM_DrawTournamentFrame2000(benchmark::State& state) {
  std::ostringstream out, err;
  SessionOptions o;
  o.quiet = true;
  auto s = GameSession::open(o, out, err);
  if (!s) {
    state.SkipWithError("no content");
    return;
  }
  Engine& e = s->engine();
  e.module<Screen>().setSize(1280, 720);
  e.module<SceneLoader>().loadScene("Tournament");
  s->step();
  LoadReport r;
  Template soldier = s->content().loadTemplate("TournamentSoldier1", r);
  if (soldier.empty()) {
    state.SkipWithError("no soldier template");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    float ring = 3.0f + static_cast<float>(i / 80) * 1.2f;
    float a = static_cast<float>(i % 80) * 4.5f * kDeg2Rad;
    e.spawn(soldier, {ring * std::sin(a), 0.0f, 20.0f + ring * std::cos(a)}, Quat::euler(0, i * 7.0f, 0));
  }
  s->step();
  ScenePainter painter(gamePictureHooks());
  Pixels pic(1280, 720);
  painter.draw(e, pic);  // fonts and text lines warm
  for (auto _ : state) {
    painter.draw(e, pic);
    benchmark::DoNotOptimize(pic.data());
  }
  state.counters["soldiers"] = static_cast<double>(n);
}
BENCHMARK(BM_DrawTournamentFrame2000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
