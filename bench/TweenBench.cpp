#include <benchmark/benchmark.h>

#include "BenchWorld.h"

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

}  // namespace
