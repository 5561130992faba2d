#include <benchmark/benchmark.h>

#include "BenchWorld.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/PlatformTypes.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace {

using namespace kalkan;

// A battlefield: soldiers as capsules on scripted bodies (moved by their agents),
// capture zones as box triggers, one ground box under everything.
struct Battlefield : bench::BenchWorld {
  std::vector<SceneObject*> soldiers;
  Random rng{3};

  Battlefield(int soldierCount, int triggerCount, float side = 200.0f, bool bodies = true) {
    SceneObject* ground = engine->createObject("Ground");
    ground->setPosition({0, -0.5f, 0});
    ground->addComponent<BoxShape>()->size = {side * 2, 1, side * 2};
    for (int i = 0; i < triggerCount; ++i) {
      SceneObject* z = engine->createObject("Zone");
      z->setPosition({rng.range(-side / 2, side / 2), 1, rng.range(-side / 2, side / 2)});
      auto* b = z->addComponent<BoxShape>();
      b->size = {10, 2, 10};
      b->isTrigger = true;
    }
    for (int i = 0; i < soldierCount; ++i) {
      SceneObject* s = engine->createObject("Soldier");
      s->setPosition({rng.range(-side / 2, side / 2), 0.9f, rng.range(-side / 2, side / 2)});
      auto* c = s->addComponent<CapsuleShape>();
      c->radius = 0.4f;
      c->height = 1.8f;
      if (bodies) s->addComponent<RigidBody>()->scripted = true;
      soldiers.push_back(s);
    }
  }
  void wander() {
    for (SceneObject* s : soldiers) s->translate({rng.range(-0.05f, 0.05f), 0, rng.range(-0.05f, 0.05f)});
  }
};

// With bodies every soldier also keeps a touching contact with the ground.
void BM_PhysicsStepMovingSoldiers50Triggers(benchmark::State& state) {
  Battlefield b(static_cast<int>(state.range(0)), 50, 200.0f, state.range(1) != 0);
  Physics& physics = b.engine->module<Physics>();
  for (auto _ : state) {
    b.wander();
    physics.step(0.02f);
  }
  state.counters["contacts"] = static_cast<double>(physics.contactCount());
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_PhysicsStepMovingSoldiers50Triggers)
    ->ArgsProduct({{500, 2000, 5000}, {0, 1}})
    ->ArgNames({"soldiers", "bodies"})
    ->Unit(benchmark::kMicrosecond);

// A packed crowd: 2,000 soldiers on 60 x 60 m, many of them touching.
void BM_PhysicsStepPackedCrowd(benchmark::State& state) {
  Battlefield b(2000, 50, 60.0f);
  Physics& physics = b.engine->module<Physics>();
  for (auto _ : state) {
    b.wander();
    physics.step(0.02f);
  }
  state.counters["contacts"] = static_cast<double>(physics.contactCount());
}
BENCHMARK(BM_PhysicsStepPackedCrowd)->Unit(benchmark::kMicrosecond);

// A town: 100,000 boxes without bodies (walls, posts, crates) 3 m apart, 20 zones, and a
// few hundred soldiers on scripted bodies walking among them. The boxes never move, so a
// step costs by the soldiers and what they reach.
void BM_PhysicsStepAmongStillBoxes(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxes))));
  const float half = static_cast<float>(side) * 1.5f;
  Battlefield b(static_cast<int>(state.range(1)), 20, half);
  for (int i = 0; i < boxes; ++i) {
    SceneObject* o = b.engine->createObject("Box");
    o->setPosition({static_cast<float>(i % side) * 3.0f - half, 0.5f, static_cast<float>(i / side) * 3.0f - half});
    o->addComponent<BoxShape>();
  }
  Physics& physics = b.engine->module<Physics>();
  physics.step(0.02f);  // the first step reads every box
  for (auto _ : state) {
    b.wander();
    physics.step(0.02f);
  }
  state.counters["contacts"] = static_cast<double>(physics.contactCount());
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_PhysicsStepAmongStillBoxes)
    ->Args({100000, 300})
    ->ArgNames({"boxes", "soldiers"})
    ->Unit(benchmark::kMicrosecond);

void BM_Raycast2000(benchmark::State& state) {
  Battlefield b(2000, 50);
  Physics& physics = b.engine->module<Physics>();
  Random rng(5);
  std::vector<std::pair<Vec3, Vec3>> rays;
  for (int i = 0; i < 256; ++i)
    rays.push_back({{rng.range(-100.0f, 100.0f), 1.0f, rng.range(-100.0f, 100.0f)},
                    {rng.range(-1.0f, 1.0f), rng.range(-0.05f, 0.05f), rng.range(-1.0f, 1.0f)}});
  RayHit hit;
  physics.castRay({0, 10, 0}, {0, -1, 0}, 100, hit);  // the first query of a frame builds the snapshot
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& r = rays[i++ & 255];
    hits += physics.castRay(r.first, r.second, 100.0f, hit, kAllLayers, state.range(0) != 0);
  }
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast2000)->Arg(0)->Arg(1)->ArgName("hitTriggers");

// The price a frame pays for its first query after things moved.
void BM_QuerySnapshotRebuild2000(benchmark::State& state) {
  Battlefield b(2000, 50);
  Physics& physics = b.engine->module<Physics>();
  RayHit hit;
  for (auto _ : state) {
    physics.syncTransforms();
    benchmark::DoNotOptimize(physics.castRay({0, 10, 0}, {0, -1, 0}, 100, hit));
  }
}
BENCHMARK(BM_QuerySnapshotRebuild2000)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere2000(benchmark::State& state) {
  Battlefield b(2000, 50);
  Physics& physics = b.engine->module<Physics>();
  Random rng(9);
  physics.overlapBall({0, 0, 0}, 1);
  std::size_t found = 0;
  for (auto _ : state) {
    Vec3 c{rng.range(-100.0f, 100.0f), 1, rng.range(-100.0f, 100.0f)};
    found += physics.overlapBall(c, 5.0f).size();
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere2000);

}  // namespace
