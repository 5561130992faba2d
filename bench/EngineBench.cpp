#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "platform/load/SceneFile.h"

#include <string>
#include <vector>

#include "platform/PlatformTypes.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

using namespace kalkan;

namespace {

class Ticker : public Component {
 public:
  int ticks = 0;
  float acc = 0;
  static void describe(Describer<Ticker>& d) { d.op("Tick", &Ticker::Tick).op("Tock", &Ticker::Tock); }
  void Tick() { ++ticks; }
  void Tock() { ++ticks; }
};

// Looks, when it starts, for a kind of component the world does not have (no Ticker in the
// benchmark below): the worst case of a start's search.
class Seeker : public Component {
 public:
  void onStart() override { found = engine().findFirst<Ticker>() != nullptr; }
  bool found = false;
};

class Spinner : public Component {
 public:
  float angle = 0;
  void onUpdate() override { angle += deltaTime() * 90.0f; }
};

struct World : bench::BenchWorld {
  World()
      : BenchWorld([](TypeRegistry& r) {
          r.add<Ticker>("Ticker");
          r.add<Spinner>("Spinner");
          r.add<Seeker>("Seeker");
        }) {}
};

// 100,000 pending calls spread over 1,000 components; schedule them all.
void BM_ScheduleHundredThousand(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    World w;
    std::vector<Ticker*> ts;
    for (int i = 0; i < 1000; ++i) ts.push_back(w.engine->createObject("T")->addComponent<Ticker>());
    state.ResumeTiming();
    for (int i = 0; i < 100000; ++i) ts[i % 1000]->schedule(i % 2 ? "Tick" : "Tock", 1.0f + (i % 997) * 0.01f);
    benchmark::DoNotOptimize(w.engine->scheduler().pending());
    state.PauseTiming();
    w.engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScheduleHundredThousand)->Unit(benchmark::kMillisecond);

// Cancelling one name on one component while 100,000 calls are pending.
void BM_CancelByNameAmongHundredThousand(benchmark::State& state) {
  World w;
  std::vector<Ticker*> ts;
  for (int i = 0; i < 1000; ++i) ts.push_back(w.engine->createObject("T")->addComponent<Ticker>());
  for (int i = 0; i < 100000; ++i) ts[i % 1000]->schedule(i % 2 ? "Tick" : "Tock", 100.0f + (i % 997) * 0.01f);
  std::size_t k = 0;
  for (auto _ : state) {
    Ticker* t = ts[k++ % 1000];
    t->cancelScheduled("Tick");
    t->schedule("Tick", 100.0f);  // keep the population steady
  }
  state.counters["pending"] = static_cast<double>(w.engine->scheduler().pending());
}
BENCHMARK(BM_CancelByNameAmongHundredThousand);

// A frame with 100,000 pending calls of which 1,000 fall due.
void BM_FrameFiringAmongHundredThousand(benchmark::State& state) {
  World w;
  std::vector<Ticker*> ts;
  for (int i = 0; i < 1000; ++i) ts.push_back(w.engine->createObject("T")->addComponent<Ticker>());
  for (int i = 0; i < 99000; ++i) ts[i % 1000]->schedule("Tock", 1e6f);
  for (int i = 0; i < 1000; ++i) ts[i]->scheduleRepeating("Tick", 0.0f, 1.0f / 60.0f);
  w.engine->step();
  for (auto _ : state) w.engine->step();
  state.counters["pending"] = static_cast<double>(w.engine->scheduler().pending());
}
BENCHMARK(BM_FrameFiringAmongHundredThousand);

// One frame of 10,000 objects, each with an update hook.
void BM_FrameTenThousandUpdates(benchmark::State& state) {
  World w;
  for (int i = 0; i < 10000; ++i) w.engine->createObject("S")->addComponent<Spinner>();
  w.engine->step();
  for (auto _ : state) w.engine->step();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameTenThousandUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Copying a soldier-sized template (agent, collider, AI, a child) into the scene: the
// spawners' cost per soldier.
void BM_SpawnSoldierTemplate(benchmark::State& state) {
  World w;
  LoadReport r;
  auto objs = parseObjects(Json::array({Json::parse(R"({"name": "Soldier", "tag": "Enemy", "components": [
      {"type": "NavAgent", "speed": 3.5, "stoppingDistance": 1.5},
      {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8},
      {"type": "Ticker"}],
      "children": [{"name": "Bar", "components": [{"type": "Image"}]}]})")}),
                           "templates/Soldier.json", *w.content, r);
  w.content->addTemplate("Soldier", std::make_shared<const ObjectSpec>(std::move(objs.front())));
  LoadReport r2;
  Template t = w.content->loadTemplate("Soldier", r2);
  std::vector<SceneObject*> made;
  for (auto _ : state) {
    made.push_back(w.engine->spawn(t, {1, 0, 2}, Quat{}));
    if (made.size() == 1000) {
      state.PauseTiming();
      for (auto* o : made) w.engine->destroy(o);
      w.engine->step();
      made.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SpawnSoldierTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A thousand copies starting in one frame among a hundred thousand objects, each looking for
// one of a kind when it starts: the frame of a template that copies itself every frame.
void BM_ThousandStartsLookingAmongHundredThousand(benchmark::State& state) {
  World w;
  for (int i = 0; i < 100000; ++i) w.engine->createObject("Filler");
  LoadReport r;
  auto objs = parseObjects(Json::array({Json::parse(R"({"name": "Copy", "components": [{"type": "Seeker"}]})")}),
                           "templates/Copy.json", *w.content, r);
  w.content->addTemplate("Copy", std::make_shared<const ObjectSpec>(std::move(objs.front())));
  LoadReport r2;
  Template t = w.content->loadTemplate("Copy", r2);
  std::vector<SceneObject*> made;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto* o : made) w.engine->destroy(o);
    w.engine->step();
    made.clear();
    for (int i = 0; i < 1000; ++i) made.push_back(w.engine->spawn(t, {0, 0, 0}, Quat{}));
    state.ResumeTiming();
    w.engine->step();  // their starts
  }
}
BENCHMARK(BM_ThousandStartsLookingAmongHundredThousand)->Unit(benchmark::kMillisecond);

}  // namespace
