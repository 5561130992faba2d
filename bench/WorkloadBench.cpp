// The engine's two hard workloads, written as a game programmer would with the engine's
// public API, at a fixed 1/60 s step, each checking its own results at the end so a faster
// run that does less fails.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "BenchWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/tween/Tweens.h"

namespace {

using namespace kalkan;
using Clock = std::chrono::steady_clock;

// ---- Tournament stress ----

struct Tally {
  SceneObject* hero = nullptr;
  std::int64_t tweenRestarts = 0, searches = 0, ticks = 0, hits = 0, kills = 0, spawned = 0;
  double walked = 0;
  Random* random = nullptr;
};

class StressSoldier : public Component {
 public:
  Tally* tally = nullptr;
  float health = 150;
  float glow = 0;

  void onStart() override { pulse(); }
  void pulse() {
    engine().tweens().value(0, 1, 5, [this](float v) { glow = v; }, this).onComplete([this] {
      ++tally->tweenRestarts;
      pulse();
    });
  }
  void onUpdate() override {
    const Vec3 here = object().position();
    Vec3 to = tally->hero->position() - here;
    to.y = 0;
    const float d = to.magnitude();
    if (d <= 1.0f) return;
    const float step = std::min(1.5f * deltaTime(), d - 1.0f);
    object().setPosition(here + to * (step / d));
    tally->walked += step;
  }
};

SceneObject* spawnSoldier(Engine& e, Tally& t, float half) {
  SceneObject* o = e.createObject("Soldier");
  o->setTag("Soldier");
  o->setPosition({t.random->range(-half, half), 0, t.random->range(-half, half)});
  o->addComponent<StressSoldier>()->tally = &t;
  ++t.spawned;
  return o;
}

// One companion tick: strike the target within reach, walk to it within 150 m, else to the
// hero. A kill makes a new soldier, wherever the workload keeps them.
template <class Respawn>
void decide(Component& self, Tally* tally, Ref<SceneObject>& target, Respawn&& respawn) {
  ++tally->ticks;
  const Vec3 here = self.object().position();
  if (SceneObject* t = target.get()) {
    Vec3 to = t->position() - here;
    to.y = 0;
    const float d = to.magnitude();
    auto* s = t->component<StressSoldier>();
    if (s->health <= 0) {
      // Killed by another companion this frame; gone at its end.
      target.reset();
      return;
    }
    if (d <= 2.0f) {
      s->health -= 1;
      ++tally->hits;
      if (s->health <= 0) {
        ++tally->kills;
        self.engine().destroy(t);
        target.reset();
        respawn();
      }
      return;
    }
    if (d <= 150.0f) {
      self.object().setPosition(here + to * (0.15f / d));
      return;
    }
  }
  Vec3 to = tally->hero->position() - here;
  to.y = 0;
  if (to.magnitude() > 0.15f) self.object().setPosition(here + to.normalized() * 0.15f);
}

class StressCompanion : public Component {
 public:
  Tally* tally = nullptr;
  Ref<SceneObject> target;

  static void describe(Describer<StressCompanion>& d) {
    d.op("Search", &StressCompanion::Search).op("Decide", &StressCompanion::Decide);
  }
  void onStart() override {
    scheduleRepeating("Search", 1.0f, 3.0f);
    scheduleRepeating("Decide", 1.0f, 0.1f);
  }
  void Search() {
    ++tally->searches;
    target = Ref<SceneObject>(engine().findNearestWithTag("Soldier", object().position()));
  }
  void Decide() {
    decide(*this, tally, target, [&] { spawnSoldier(engine(), *tally, 50); });
  }
};

struct FrameTimes {
  double total = 0, slowest = 0;
  int frames = 0, slowestFrame = 0;
  template <class F>
  void time(F&& f) {
    const auto t0 = Clock::now();
    f();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    total += ms;
    if (ms > slowest) {
      slowest = ms;
      slowestFrame = frames;
    }
    ++frames;
  }
  void report(benchmark::State& state, int frames) {
    state.SetIterationTime(total / 1000.0);
    state.counters["ms_per_frame"] = total / frames;
    state.counters["slowest_ms"] = slowest;
    state.counters["slowest_frame"] = slowestFrame;
  }
};

// N soldiers walking to a hero at the origin, N/10 companions hunting them on two repeating
// calls, a 5 s pulse tween per soldier restarted on completion; 3,600 frames.
// Targets: N = 5,000 under 0.4 ms a frame (slowest under 4 ms); N = 20,000 under 2 ms.
void BM_TournamentStress(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int kFrames = 3600;
  for (auto _ : state) {
    bench::BenchWorld world([](TypeRegistry& r) {
      r.add<StressSoldier>("StressSoldier");
      r.add<StressCompanion>("StressCompanion");
    });
    Engine& e = *world.engine;
    Tally t;
    t.random = &e.random();
    t.hero = e.createObject("Hero");
    for (int i = 0; i < n; ++i) spawnSoldier(e, t, 50);
    const int companions = n / 10;
    for (int i = 0; i < companions; ++i) {
      SceneObject* o = e.createObject("Companion");
      o->setPosition({t.random->range(-10.0f, 10.0f), 0, t.random->range(-10.0f, 10.0f)});
      o->addComponent<StressCompanion>()->tally = &t;
    }
    FrameTimes times;
    for (int f = 0; f < kFrames; ++f) times.time([&] { e.step(1.0f / 60.0f); });
    times.report(state, kFrames);

    // The run adds up, or it did less than it should.
    const auto alive = e.findWithTag("Soldier");
    std::int64_t wounds = 0;
    for (SceneObject* s : alive) wounds += static_cast<std::int64_t>(150 - s->component<StressSoldier>()->health);
    const double seconds = kFrames / 60.0;
    const auto ticksEach = static_cast<std::int64_t>(std::floor((seconds - 1.0) / 0.1 + 1e-6)) + 1;
    const auto searchesEach = static_cast<std::int64_t>(std::floor((seconds - 1.0) / 3.0 + 1e-6)) + 1;
    std::string wrong;
    if (static_cast<int>(alive.size()) != n) wrong = "soldier count " + std::to_string(alive.size());
    else if (t.spawned != n + t.kills) wrong = "spawns do not match kills";
    else if (std::llabs(t.ticks - ticksEach * companions) > companions) wrong = "decision ticks " + std::to_string(t.ticks);
    else if (std::llabs(t.searches - searchesEach * companions) > companions) wrong = "searches " + std::to_string(t.searches);
    else if (t.hits != t.kills * 150 + wounds) wrong = "hits do not add up";
    else if (t.tweenRestarts < static_cast<std::int64_t>(n - t.kills) * 11) wrong = "pulse restarts " + std::to_string(t.tweenRestarts);
    else if (t.walked <= 0 || t.walked > 1.5 * seconds * static_cast<double>(t.spawned) + 1) wrong = "walks";
    if (!wrong.empty()) state.SkipWithError(("results do not add up: " + wrong).c_str());
    state.counters["kills"] = static_cast<double>(t.kills);
    state.counters["hits"] = static_cast<double>(t.hits);
  }
}
BENCHMARK(BM_TournamentStress)->Arg(100)->Arg(500)->Arg(2000)->Arg(5000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Tournament stress, written the usual way ----

// The same fight with the soldiers kept under World/Enemies (containers that never move),
// every move through the world accessors, and each companion choosing its target by walking
// the enemy list itself.
struct NestedWorld {
  SceneObject* enemies = nullptr;
};

SceneObject* spawnEnemy(Engine& e, Tally& t, SceneObject* enemies, float half) {
  SceneObject* o = e.createObject("Enemy", enemies);
  o->setPosition({t.random->range(-half, half), 0, t.random->range(-half, half)});
  o->addComponent<StressSoldier>()->tally = &t;
  ++t.spawned;
  return o;
}

class ScanningCompanion : public Component {
 public:
  Tally* tally = nullptr;
  NestedWorld* world = nullptr;
  Ref<SceneObject> target;
  std::int64_t* scanned = nullptr;

  static void describe(Describer<ScanningCompanion>& d) {
    d.op("Search", &ScanningCompanion::Search).op("Decide", &ScanningCompanion::Decide);
  }
  void onStart() override {
    scheduleRepeating("Search", 1.0f, 3.0f);
    scheduleRepeating("Decide", 1.0f, 0.1f);
  }
  void Search() {
    ++tally->searches;
    const Vec3 here = object().position();
    SceneObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (SceneObject* s : world->enemies->children()) {
      if (s->destroyPending()) continue;
      const float d = sqrDistance(s->position(), here);
      if (d < bestD) {
        bestD = d;
        best = s;
      }
    }
    *scanned += static_cast<std::int64_t>(world->enemies->childCount());
    target = Ref<SceneObject>(best);
  }
  void Decide() {
    decide(*this, tally, target, [&] { spawnEnemy(engine(), *tally, world->enemies, 50); });
  }
};

// BM_TournamentStress's counts, tweens and hits, nested as above; 3,600 frames. Every
// companion searches on the same frame. Targets: N = 5,000 under 0.17 ms a frame (slowest
// under 3 ms); N = 20,000 under 1.5 ms (slowest under 12 ms).
void BM_TournamentStressNested(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int kFrames = 3600;
  for (auto _ : state) {
    bench::BenchWorld world([](TypeRegistry& r) {
      r.add<StressSoldier>("StressSoldier");
      r.add<ScanningCompanion>("ScanningCompanion");
    });
    Engine& e = *world.engine;
    Tally t;
    t.random = &e.random();
    NestedWorld w;
    SceneObject* root = e.createObject("World");
    root->setPosition({10, 0, -5});
    w.enemies = e.createObject("Enemies", root);
    w.enemies->setPosition({0, 0, 0});  // so the enemies' world frame is the scene's
    SceneObject* allies = e.createObject("Companions", root);
    t.hero = e.createObject("Hero", root);
    t.hero->setPosition({0, 0, 0});
    for (int i = 0; i < n; ++i) spawnEnemy(e, t, w.enemies, 50);
    const int companions = n / 10;
    std::int64_t scanned = 0;
    for (int i = 0; i < companions; ++i) {
      SceneObject* o = e.createObject("Companion", allies);
      o->setPosition({t.random->range(-10.0f, 10.0f), 0, t.random->range(-10.0f, 10.0f)});
      auto* c = o->addComponent<ScanningCompanion>();
      c->tally = &t;
      c->world = &w;
      c->scanned = &scanned;
    }
    FrameTimes times;
    for (int f = 0; f < kFrames; ++f) times.time([&] { e.step(1.0f / 60.0f); });
    times.report(state, kFrames);

    // The run adds up, or it did less than it should.
    std::int64_t wounds = 0, alive = 0;
    bool nested = true;
    for (SceneObject* s : w.enemies->children()) {
      if (s->destroyPending()) continue;
      ++alive;
      wounds += static_cast<std::int64_t>(150 - s->component<StressSoldier>()->health);
      // A soldier stands where its world position says, through both containers.
      const Vec3 p = s->position(), q = root->localPosition() + w.enemies->localPosition() + s->localPosition();
      nested = nested && sqrDistance(p, q) < 1e-6f;
    }
    const double seconds = kFrames / 60.0;
    const auto ticksEach = static_cast<std::int64_t>(std::floor((seconds - 1.0) / 0.1 + 1e-6)) + 1;
    const auto searchesEach = static_cast<std::int64_t>(std::floor((seconds - 1.0) / 3.0 + 1e-6)) + 1;
    std::string wrong;
    if (alive != n) wrong = "soldier count " + std::to_string(alive);
    else if (!nested) wrong = "world positions do not follow the containers";
    else if (t.spawned != n + t.kills) wrong = "spawns do not match kills";
    else if (std::llabs(t.ticks - ticksEach * companions) > companions) wrong = "decision ticks " + std::to_string(t.ticks);
    else if (std::llabs(t.searches - searchesEach * companions) > companions) wrong = "searches " + std::to_string(t.searches);
    else if (scanned < t.searches * static_cast<std::int64_t>(n)) wrong = "searches skipped soldiers";
    else if (t.kills == 0) wrong = "no companion reached a soldier";
    else if (t.hits != t.kills * 150 + wounds) wrong = "hits do not add up";
    else if (t.tweenRestarts < static_cast<std::int64_t>(n - t.kills) * 11) wrong = "pulse restarts " + std::to_string(t.tweenRestarts);
    else if (t.walked <= 0 || t.walked > 1.5 * seconds * static_cast<double>(t.spawned) + 1) wrong = "walks";
    if (!wrong.empty()) state.SkipWithError(("results do not add up: " + wrong).c_str());
    state.counters["kills"] = static_cast<double>(t.kills);
    state.counters["hits"] = static_cast<double>(t.hits);
  }
}
BENCHMARK(BM_TournamentStressNested)->Arg(5000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Timer churn ----

class Churner : public Component {
 public:
  std::int64_t* fired = nullptr;
  std::int64_t* scheduled = nullptr;
  float owed = 0;

  static void describe(Describer<Churner>& d) { d.op("Sensed", &Churner::Sensed); }
  void Sensed() { ++*fired; }
  // A deer held in its two sensors: every physics step each sensor's stay schedules its
  // eleven reactions (here counted by fixed steps in the update).
  void onUpdate() override {
    owed += deltaTime();
    const float step = engine().clock().physicsStep();
    while (owed >= step) {
      owed -= step;
      for (int k = 0; k < 22; ++k) schedule("Sensed", 0.5f + static_cast<float>(k) * 5.0f / 21.0f);
      *scheduled += 22;
    }
  }
};

// 100 objects scheduling 22 one-shot calls every physics step, about 400,000 pending at once;
// 600 frames. Targets: under 0.25 ms a frame, slowest under 0.6 ms, under 40 MB peak memory,
// the world's teardown with all of them pending under 5 ms.
void BM_TimerChurn(benchmark::State& state) {
  constexpr int kFrames = 600, kObjects = 100;
  for (auto _ : state) {
    bench::BenchWorld world([](TypeRegistry& r) { r.add<Churner>("Churner"); });
    Engine& e = *world.engine;
    std::int64_t fired = 0, scheduled = 0;
    for (int i = 0; i < kObjects; ++i) {
      auto* c = e.createObject("Deer")->addComponent<Churner>();
      c->fired = &fired;
      c->scheduled = &scheduled;
    }
    FrameTimes times;
    for (int f = 0; f < kFrames; ++f) times.time([&] { e.step(1.0f / 60.0f); });
    times.report(state, kFrames);
    // Every call scheduled at least its delay before the end has fired; none later.
    const double seconds = kFrames / 60.0;
    const auto steps = static_cast<std::int64_t>(std::floor(seconds / 0.02 + 1e-6));
    std::int64_t due = 0;
    for (std::int64_t s = 1; s <= steps; ++s)
      for (int k = 0; k < 22; ++k) due += (static_cast<double>(s) * 0.02 + 0.5 + k * 5.0 / 21.0 <= seconds + 1e-4) ? 1 : 0;
    due *= kObjects;
    if (scheduled != steps * 22 * kObjects) state.SkipWithError("not every step scheduled its calls");
    else if (std::llabs(fired - due) > 22 * kObjects) state.SkipWithError("fired calls do not add up");
    // The world goes with everything still pending: cleared in bulk, not call by call.
    const auto t0 = Clock::now();
    world.engine.reset();
    state.counters["teardown_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // whole process: run it alone
    state.counters["pending_at_end"] = static_cast<double>(scheduled - fired);
    state.counters["fired"] = static_cast<double>(fired);
  }
}
BENCHMARK(BM_TimerChurn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
