/*
 * Measures navigation at two points: a crowd under way, and the making of a mesh. The crowd case
 * builds its field and walls in code, then moves the targets, re-aims the agents and steps the
 * engine, in that order, inside the timed loop. The baking case loads a real scene once and
 * repeats only the bake and the mesh build. Both turn an unusable result into a benchmark error.
 */
#include <benchmark/benchmark.h>

#include "BenchWorld.h"

#include <cmath>
#include <memory>
#include <vector>

#include "app/Game.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"
#include "platform/scene/Layers.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/load/SceneLoader.h"

namespace {

using namespace kalkan;

// One frame of a crowd of agents chasing moving targets across a level-sized field (200 x 200)
// with rows of walls: each of 20 targets circles at a run, and every agent re-aims at its target once
// that has moved half a unit, as the soldiers do. Target: 2,000 agents under 1 ms a frame.
void BM_NavCrowdChasingOneFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  bench::BenchWorld world;
  Engine& engine = *world.engine;

  SceneObject* ground = engine.createObject("Ground");
  auto* surface = ground->addComponent<NavSurface>();
  surface->areas.push_back({{0, 0, 0}, {200, 200}});
  surface->areasChanged();
  // Three rows of four, at z -60, 0 and 60. The walls are 24 long with centres 40 apart, which
  // leaves gaps of 16 between neighbours in a row.
  for (int i = 0; i < 12; ++i) {
    SceneObject* w = engine.createObject("Wall");
    w->setLayer(layerIndex("Walls"));
    w->setPosition({-70.0f + 40.0f * static_cast<float>(i % 4), 1.5f, -60.0f + 60.0f * static_cast<float>(i / 4)});
    w->addComponent<BoxShape>()->size = {24, 3, 1};
  }

  constexpr int kTargets = 20;
  std::vector<Vec3> targets(kTargets);
  auto moveTargets = [&](double t) {
    for (int k = 0; k < kTargets; ++k) {
      // Circling at a hero's 4 units a second.
      const float r = 30.0f + 3.0f * static_cast<float>(k);
      // Speed over radius is the angle per second, so a target keeps 4 units a second whatever its
      // circle. Steps of 0.314 spread the 20 targets over one full turn, and radii of 30 to 87
      // stay within the field's half-width of 100.
      const float a = static_cast<float>(t * 4.0 / r + k * 0.314);
      targets[static_cast<std::size_t>(k)] = {r * std::cos(a), 0.0f, r * std::sin(a)};
    }
  };
  moveTargets(0);

  std::vector<NavAgent*> agents;
  std::vector<Vec3> aimed(static_cast<std::size_t>(count));
  agents.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    SceneObject* o = engine.createObject("Walker");
    const float x = -95.0f + 190.0f * static_cast<float>(i % 50) / 49.0f;
    // Rows hold 50 agents. For a count under 50 the integer division gives 0, so the divisor is
    // held at 1 or more.
    const float z = -95.0f + 190.0f * static_cast<float>(i / 50) / std::max(1.0f, static_cast<float>(count / 50));
    o->setPosition({x, 0, z + 5.0f});
    auto* a = o->addComponent<NavAgent>();
    a->speed = 3.5f;
    a->stoppingDistance = 1.0f;
    agents.push_back(a);
  }
  double t = 0;
  auto aim = [&] {
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const Vec3& goal = targets[i % kTargets];
      // The distance is squared, so 0.25 means half a unit. It is measured from the goal last
      // sent, not from last frame's, so small moves add up: at about 0.067 units a frame, an agent
      // re-aims roughly every eighth frame.
      if (sqrDistance(aimed[i], goal) > 0.25f) {
        agents[i]->setDestination(goal);
        aimed[i] = goal;
      }
    }
  };
  aim();
  engine.step();
  engine.step();
  for (auto _ : state) {
    t += 1.0 / 60.0;
    moveTargets(t);
    aim();
    engine.step();
  }
  int onMesh = 0, moving = 0;
  for (auto* a : agents) {
    onMesh += a->onSurface() ? 1 : 0;
    moving += a->velocity().sqrMagnitude() > 0.0f ? 1 : 0;
  }
  // Agents without a surface could make the frame look cheap, so a run that ends with fewer than
  // 90% on it, 1,800 of 2,000, counts as failed.
  if (onMesh < count * 9 / 10) state.SkipWithError("agents fell off the mesh");
  state.counters["on_mesh"] = onMesh;
  state.counters["moving"] = moving;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NavCrowdChasingOneFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Baking Level1's mesh from its scene (ground, walls) and building the Detour mesh from it.
// Target: under 50 ms.
void BM_NavBakeLevel1(benchmark::State& state) {
  TypeRegistry types;
  registerAllTypes(types);
  LoadReport report;
  auto content = Content::open(std::filesystem::path(KALKAN_SOURCE_DIR) / "content", types, report);
  EngineOptions o;
  o.echoLog = false;
  Engine engine(types, content, nullptr, o);
  if (!report.ok() || !engine.module<SceneLoader>().loadScene("Level1")) {
    state.SkipWithError("cannot load Level1");
    return;
  }
  engine.step();
  auto* nav = &NavWorld::of(engine);
  std::size_t layers = 0;
  for (auto _ : state) {
    NavBakedData data = nav->bakeFromScene();
    std::string error;
    auto mesh = NavMesh::build(data, error);
    if (!mesh) state.SkipWithError(error.c_str());
    layers = data.layers.size();
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["layers"] = static_cast<double>(layers);
}
BENCHMARK(BM_NavBakeLevel1)->Unit(benchmark::kMillisecond);

}  // namespace
