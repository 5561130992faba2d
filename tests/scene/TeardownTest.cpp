#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"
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
  void onDisable() override {
    if (mode == "add") object().addComponent<Quiet>();
    if (mode == "reparent" && other) other->setParent(sibling());  // C moves under B, which goes later
    if (mode == "reenable" && other)
      if (auto* q = other->getComponent<Quiet>()) q->setEnabled(true);
  }
  void onDestroy() override {
    if (mode == "spawn") engine().createObject("Effect");
    if (mode == "destroySurvivor" && other) engine().destroy(other.get());
  }
  SceneObject* sibling() const { return engine().findByPath("B"); }
};

class EnableWatcher : public Component {
 public:
  bool sawChildActive = false;
  void onEnable() override {
    SceneObject* c = object().child(0);
    sawChildActive = c && c->activeInHierarchy();
  }
};

struct TeardownTest : ::testing::Test {
  TestWorld w{[](TypeRegistry& r) {
    r.add<Quiet>("Quiet");
    r.add<Mischief>("Mischief");
    r.add<EnableWatcher>("EnableWatcher");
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
  w.comp<Mischief>("F")->other = keeper;
  w.loadScene("[]", "Next");  // the old scene goes; under the sanitizers this is the test
  w.frames(2);
  EXPECT_EQ(w.engine->roots().size(), 0u);  // nothing spawned in teardown survives; the keeper was destroyed
  EXPECT_EQ(w.engine->findFirst<Quiet>(true), nullptr);
  EXPECT_EQ(w.engine->scheduler().pending(), 0u);
}

TEST_F(TeardownTest, AParentsOnEnableSeesItsChildrenActive) {
  w.loadScene(R"([{"name": "P", "active": false, "components": [{"type": "EnableWatcher"}], "children": [{"name": "Kid"}]}])");
  w.obj("P")->setActive(true);
  EXPECT_TRUE(w.comp<EnableWatcher>("P")->sawChildActive);
}

TEST_F(TeardownTest, APeriodTooSmallToMoveTheClockFiresOncePerFrame) {
  w.loadScene(R"([{"name": "Q", "components": [{"type": "Quiet"}]}])");
  Quiet* q = w.comp<Quiet>("Q");
  q->scheduleRepeating("Tick", 0.0f, 1e-30f);
  w.frames(3);
  EXPECT_EQ(q->ticks, 3);
}

class Placer : public Component {
 public:
  Vec3 seen;
  void onCreate() override {
    seen = object().position();
    object().setEulerAngles({0, 90, 0});
  }
};

TEST(Instantiate, ACopyUnderAParentStandsAtTheWorldPointBeforeItsHooksAndKeepsWhatTheyDo) {
  TestWorld w([](TypeRegistry& r) { r.add<Placer>("Placer"); });
  Template t = w.addTemplate("Thing", R"({"name": "Thing", "components": [{"type": "Placer"}]})");
  w.loadScene(R"([{"name": "Holder", "position": [10, 0, 0], "rotation": [0, 45, 0]}])");
  SceneObject* o = w.engine->spawn(t, {1, 2, 3}, Quat{}, w.obj("Holder"));
  ASSERT_TRUE(o);
  Vec3 seen = o->getComponent<Placer>()->seen;
  EXPECT_NEAR(seen.x, 1, 1e-4);
  EXPECT_NEAR(seen.z, 3, 1e-4);
  EXPECT_NEAR(o->eulerAngles().y, 90, 1e-3);  // the hook's turn stays
  EXPECT_NEAR(o->position().x, 1, 1e-4);
}

TEST(SceneData, OutOfRangeNumbersEmptyRequiredListsAndStrayKeysAreRefused) {
  TestWorld w{TestWorld::GameContent{}};
  LoadReport r;
  auto spec = w.parse(R"([{"name": "N", "position": [1e39, 0, 0], "components": [{"type": "NavAgent", "speed": 1e300}]},
                           {"name": "Z", "components": [{"type": "CaptureSystem", "captureSlider": null, "enemyType": [], "spawnPoints": [""]}]}])",
                      r);
  EXPECT_FALSE(spec);
  std::string all = r.str();
  EXPECT_NE(all.find("field \"position\""), std::string::npos) << all;
  EXPECT_NE(all.find("field \"speed\": number out of range"), std::string::npos) << all;
  EXPECT_NE(all.find("field \"enemyType\": required setting is empty"), std::string::npos) << all;
  EXPECT_NE(all.find("field \"spawnPoints\""), std::string::npos) << all;
}

}  // namespace

namespace {

class Toggler : public Component {
 public:
  Ref<Quiet> target;
  void onUpdate() override {
    if (Quiet* q = target.get()) {
      q->setEnabled(false);
      q->setEnabled(true);
    }
  }
};

TEST(UpdateOrder, DisabledAndReEnabledInTheSamePassKeepsItsTurn) {
  TestWorld w([](TypeRegistry& r) {
    r.add<Quiet>("Quiet");
    r.add<Toggler>("Toggler");
  });
  w.loadScene(R"([{"name": "T", "components": [{"type": "Toggler"}]}, {"name": "Q", "components": [{"type": "Quiet"}]}])");
  w.comp<Toggler>("T")->target = w.comp<Quiet>("Q");
  int before = w.comp<Quiet>("Q")->updates;
  w.frames(3);
  EXPECT_EQ(w.comp<Quiet>("Q")->updates, before + 3);
}

}  // namespace
