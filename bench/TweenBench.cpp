#include <benchmark/benchmark.h>

#include "BenchWorld.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/PlatformTypes.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ObjectTweens.h"
#include "platform/reflect/Registry.h"
#include "platform/tween/Tweens.h"

namespace {

using namespace kalkan;

struct World : bench::BenchWorld {
  std::vector<SceneObject*> objects;
  explicit World(int n) {
    for (int i = 0; i < n; ++i) objects.push_back(engine->createObject("O"));
  }
};

// One frame's advance of 10,000 running move tweens (none finishes during the run).
void BM_Update10kMoveTweens(benchmark::State& state) {
  World w(10000);
  for (std::size_t i = 0; i < w.objects.size(); ++i)
    tweenMove(w.engine->tweens(), w.objects[i], Vec3{float(i), 1, 2}, 1e7f);
  w.engine->step();  // past the frame they were made in
  for (auto _ : state) w.engine->tweens().update(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Update10kMoveTweens)->Unit(benchmark::kMicrosecond);

// Starting a tween on each of 1,000 objects and killing them by target, as scene
// teardown does.
void BM_StartAndKillByTarget1k(benchmark::State& state) {
  World w(1000);
  for (auto _ : state) {
    for (auto* o : w.objects) tweenMove(w.engine->tweens(), o, Vec3{1, 1, 1}, 1.0f).onComplete([] {});
    for (auto* o : w.objects) w.engine->tweens().kill(o);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StartAndKillByTarget1k)->Unit(benchmark::kMicrosecond);

// The frame on which 20,000 five-second pulses, started together, all complete and each
// starts its next one from its completion: the slowest frame of a crowd that pulses.
void BM_RestartWave20k(benchmark::State& state) {
  World w(20000);
  std::int64_t restarts = 0;
  std::function<void(SceneObject*)> pulse = [&](SceneObject* o) {
    w.engine->tweens().value(0, 1, 5, [](float) {}, o).onComplete([&, o] {
      ++restarts;
      pulse(o);
    });
  };
  for (auto* o : w.objects) pulse(o);
  w.engine->step(1.0f / 60.0f);
  for (auto _ : state) {
    state.PauseTiming();
    // To just before the end: the first pulses began on the first frame, the later ones on
    // the frame after the one that made them.
    for (int f = restarts ? 299 : 298; f > 0; --f) w.engine->step(1.0f / 60.0f);
    state.ResumeTiming();
    w.engine->step(1.0f / 60.0f);
  }
  if (restarts != static_cast<std::int64_t>(state.iterations()) * 20000) state.SkipWithError("not every pulse restarted");
}
BENCHMARK(BM_RestartWave20k)->Unit(benchmark::kMillisecond);

}  // namespace
