#include <benchmark/benchmark.h>

#include "BenchWorld.h"

#include <memory>
#include <vector>

#include "platform/PlatformTypes.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/scene/Content.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Registry.h"

namespace {

using namespace kalkan;

// One frame of 2,000 agents walking across a field of four areas, each agent on its
// own line; they turn back at the ends so every timed frame has them all moving.
void BM_NavAgentsWalkingOneFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  bench::BenchWorld world;
  Engine& engine = *world.engine;

  SceneObject* ground = engine.createObject("Ground");
  auto* surface = ground->addComponent<NavSurface>();
  for (float x : {-150.0f, 150.0f})
    for (float z : {-150.0f, 150.0f}) surface->areas.push_back({{x, 0, z}, {300, 300}});
  surface->areasChanged();

  std::vector<NavAgent*> agents;
  agents.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    SceneObject* o = engine.createObject("Walker");
    float x = -280.0f + 560.0f * static_cast<float>(i % 50) / 49.0f;
    float z = -250.0f + static_cast<float>(i / 50);
    o->setPosition({x, 0, z});
    auto* a = o->addComponent<NavAgent>();
    a->speed = 3.5f;
    a->stoppingDistance = 0.5f;
    agents.push_back(a);
  }
  bool outward = true;
  auto aim = [&] {
    for (auto* a : agents) {
      Vec3 p = a->object().position();
      a->setDestination({outward ? 290.0f : -290.0f, 0, p.z + (outward ? 200.0f : -200.0f)});
    }
    outward = !outward;
  };
  aim();
  engine.step();

  std::int64_t frames = 0;
  for (auto _ : state) {
    engine.step();
    if (++frames % 3000 == 0) {
      state.PauseTiming();
      aim();
      state.ResumeTiming();
    }
  }
  int moving = 0;
  for (auto* a : agents) moving += a->velocity().sqrMagnitude() > 0.0f ? 1 : 0;
  state.counters["moving"] = moving;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NavAgentsWalkingOneFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
