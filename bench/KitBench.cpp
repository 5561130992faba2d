#include <benchmark/benchmark.h>

#include "BenchWorld.h"

#include <cmath>
#include <string>

#include "platform/PlatformTypes.h"
#include "platform/kit/ItemList.h"
#include "platform/kit/MeleeSoldierAI.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneFile.h"
#include "platform/load/SceneLoader.h"

using namespace kalkan;

namespace {

// A floor, the hero in the middle, and `n` soldiers on rings around it, every one told
// to chase the hero (as the capture zone does with its spawns).
struct Battle : bench::BenchWorld {
  bool ok = false;
  explicit Battle(int n) {
    ItemList::install(*engine, {});
    Json objs = Json::array();
    objs.push_back(Json::parse(R"({"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [400, 400]}]}]})"));
    objs.push_back(Json::parse(R"({"name": "Hero", "tag": "Player", "components": [
        {"type": "PlayerCharacter", "maxHealth": 1000000},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]})"));
    for (int i = 0; i < n; ++i) {
      float ring = 20.0f + static_cast<float>(i / 100) * 5.0f;
      float a = static_cast<float>(i % 100) * 3.6f * kDeg2Rad;
      objs.push_back(Json{{"name", "S" + std::to_string(i)},
                          {"tag", "Enemy"},
                          {"position", {ring * std::sin(a), 0.0f, ring * std::cos(a)}},
                          {"components",
                           Json::array({Json{{"type", "MeleeSoldierAI"},
                                             {"currentTarget", "Hero"},
                                             {"loseTargetDistance", 150},
                                             {"attackDamage", 1}},
                                        Json{{"type", "NavAgent"}, {"speed", 1.5}},
                                        Json{{"type", "CapsuleShape"},
                                             {"center", {0, 1, 0}},
                                             {"radius", 0.4},
                                             {"height", 1.8}}})}});
    }
    LoadReport report;
    auto scene = std::make_shared<SceneSpec>();
    scene->name = "Battle";
    scene->file = "bench";
    scene->objects = parseObjects(objs, "bench", *content, report);
    ok = report.ok();
    if (!ok) return;
    engine->module<SceneLoader>().loadSpec(scene);
    // Past the first ticks, so every soldier is on its way.
    for (int f = 0; f < 30; ++f) engine->step();
  }
};

// One frame of 1,000 soldiers chasing one hero: their agents walk every frame and a
// share of their minds tick.
void BM_ThousandSoldiersChaseFrame(benchmark::State& state) {
  Battle b(static_cast<int>(state.range(0)));
  if (!b.ok) {
    state.SkipWithError("the battle scene did not load");
    return;
  }
  for (auto _ : state) b.engine->step();
  int chasing = 0;
  for (auto* ai : b.engine->findAll<MeleeSoldierAI>())
    if (ai->mind() == MeleeSoldierAI::Mind::Chase || ai->mind() == MeleeSoldierAI::Mind::Attack) ++chasing;
  state.counters["chasing"] = chasing;
}
BENCHMARK(BM_ThousandSoldiersChaseFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
