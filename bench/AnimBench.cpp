/*
 * Times engine.step() over a crowd of animated objects, together with the trigger and cross-fade
 * calls that feed it. One graph is built up front and given to every Animator, while each object's
 * ClipPlayer gets its own two clips. An untimed step comes before the loop, and items are
 * characters times frames.
 */
#include <benchmark/benchmark.h>

#include "BenchWorld.h"

#include <vector>

#include "platform/PlatformTypes.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace {

using namespace kalkan;

// One frame of a crowd: each character has an animator cycling Idle -> Attack -> Idle
// on a trigger set every frame, and a clip player cross-fading between two loops.
void BM_AnimCrowdOneFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  bench::BenchWorld world;
  Engine& engine = *world.engine;

  AnimatorGraph c;
  c.states = {{"Idle", 1.0f, 1.0f, true}, {"Run", 0.5f, 1.0f, true}, {"Attack", 0.6f, 1.0f, false}};
  c.parameters = {{"Attack", AnimParamType::Trigger, 0.0f}, {"Moving", AnimParamType::Bool, 0.0f}};
  // Transitions name states and parameters by list position: to = 2 is Attack, and condition
  // parameter 0 is the Attack trigger. Reordering either list rewires the graph.
  AnimTransition attack;
  attack.from = AnimTransition::kAny;
  attack.to = 2;
  attack.duration = 0.1f;
  attack.conditions = {{0, AnimConditionMode::If, 0.0f}};
  AnimTransition back;
  back.from = 2;
  back.to = 0;
  back.hasExitTime = true;
  back.exitTime = 1.0f;
  AnimTransition run;
  run.from = 0;
  run.to = 1;
  run.conditions = {{1, AnimConditionMode::If, 0.0f}};
  c.transitions = {attack, back, run};

  std::vector<Animator*> animators;
  std::vector<ClipPlayer*> players;
  for (int i = 0; i < count; ++i) {
    SceneObject* o = engine.createObject("Villager");
    auto* a = o->addComponent<Animator>();
    a->setGraph(c);
    animators.push_back(a);
    auto* p = o->addComponent<ClipPlayer>();
    p->addClip({"Walk", 1.0f, Repeat::Loop, 1.0f, true});
    p->addClip({"Wave", 0.7f, Repeat::Loop, 1.0f, false});
    p->play("Walk");
    players.push_back(p);
  }
  engine.step();

  std::int64_t frame = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < animators.size(); ++i) {
      animators[i]->setTrigger("Attack");
      // Adding i staggers the fades, so about 67 of 2,000 players start one in a given frame.
      // Player 5 fades to Wave at frame 25 and to Walk at frame 55.
      if ((frame + static_cast<std::int64_t>(i)) % 30 == 0) players[i]->crossFade(frame % 60 < 30 ? "Wave" : "Walk", 0.2f);
    }
    engine.step();
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AnimCrowdOneFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
