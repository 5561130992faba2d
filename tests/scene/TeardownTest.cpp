/*
 * Loads a scene whose components change the object tree from their own deactivation and
 * destruction hooks, then replaces that scene and checks that no object, component or pending call
 * is left. Mischief picks its act by its mode string, and Quiet is the harmless component that
 * gets added or re-enabled. Everything happens inside the second load, and the frames after it let
 * leftovers show.
 */
#include <gtest/gtest.h>

#include "platform/load/SceneLoader.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

class Quiet : public Component {
 public:
  int updates = 0;
  static void describe(Describer<Quiet>& d) { d.op("Tick", &Quiet::Tick); }
  void onUpdate() override { ++updates; }
  void Tick() { ++ticks; }
  int ticks = 0;
};

// Does something rude from its destruction hooks, as game code may.
class Mischief : public Component {
 public:
  std::string mode;
  Ref<SceneObject> other;
  static void describe(Describer<Mischief>& d) { d.field("mode", &Mischief::mode).field("other", &Mischief::other); }
  void onDeactivate() override {
    // Gives a new component to an object that is itself on its way out.
    if (mode == "add") object().addComponent<Quiet>();
    if (mode == "reparent" && other) other->setParent(sibling());  // C moves under B, which goes later
    // In the scene D names itself as other, so its disabled Quiet is switched on while D is being
    // torn down.
    if (mode == "reenable" && other)
      if (auto* q = other->component<Quiet>()) q->setEnabled(true);
  }
  void onDestroy() override {
    if (mode == "spawn") engine().createObject("Effect");
    if (mode == "destroySurvivor" && other) engine().destroy(other.get());
  }
  SceneObject* sibling() const { return engine().findAny("B"); }
};

struct TeardownTest : ::testing::Test {
  TestWorld w{[](TypeRegistry& r) {
    r.add<Quiet>("Quiet");
    r.add<Mischief>("Mischief");
  }};
};

TEST_F(TeardownTest, DestructionHooksThatAddReparentReenableSpawnOrDestroyLeaveNothingBehind) {
  SceneObject* keeper = w.engine->createObject("Keeper");
  w.engine->keepAcrossLoads(keeper);
  w.loadScene(R"([
    {"name": "A", "components": [{"type": "Mischief", "mode": "reparent", "other": "C"}]},
    {"name": "B"},
    {"name": "C"},
    {"name": "D", "components": [{"type": "Quiet", "enabled": false}, {"type": "Mischief", "mode": "reenable", "other": "D"}]},
    {"name": "E", "components": [{"type": "Mischief", "mode": "add"}, {"type": "Mischief", "mode": "spawn"}]},
    {"name": "F", "components": [{"type": "Mischief", "mode": "destroySurvivor"}]}])");
  // Points F at the object kept across loads, so its destroy hook reaches outside the scene being
  // replaced.
  w.comp<Mischief>("F")->other = keeper;
  w.loadScene("[]", "Next");  // the old scene goes; under the sanitizers this is the test
  w.frames(2);
  EXPECT_EQ(w.engine->roots().size(), 0u);  // nothing spawned in teardown survives; the keeper was destroyed
  EXPECT_EQ(w.engine->findFirst<Quiet>(true), nullptr);
  EXPECT_EQ(w.engine->scheduler().pending(), 0u);
}

}  // namespace
