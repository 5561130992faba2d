/*
 * Checks two ordering rules of the engine with small components that record what they see. A
 * parent's onActivate must find its children already active, and a component switched off and on
 * again within an update pass must still get its update in that frame.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

class EnableWatcher : public Component {
 public:
  bool sawChildActive = false;
  void onActivate() override {
    SceneObject* c = object().child(0);
    sawChildActive = c && c->active();
  }
};

TEST(Activation, AParentsOnEnableSeesItsChildrenActive) {
  TestWorld w([](TypeRegistry& r) { r.add<EnableWatcher>("EnableWatcher"); });
  w.loadScene(R"([{"name": "P", "active": false, "components": [{"type": "EnableWatcher"}], "children": [{"name": "Kid"}]}])");
  w.obj("P")->setActive(true);
  EXPECT_TRUE(w.comp<EnableWatcher>("P")->sawChildActive);
}

class Counter : public Component {
 public:
  int updates = 0;
  void onUpdate() override { ++updates; }
};

class Toggler : public Component {
 public:
  Ref<Counter> target;
  void onUpdate() override {
    if (Counter* q = target.get()) {
      q->setEnabled(false);
      q->setEnabled(true);
    }
  }
};

TEST(UpdateOrder, DisabledAndReEnabledInTheSamePassKeepsItsTurn) {
  TestWorld w([](TypeRegistry& r) {
    r.add<Counter>("Counter");
    r.add<Toggler>("Toggler");
  });
  w.loadScene(R"([{"name": "T", "components": [{"type": "Toggler"}]}, {"name": "Q", "components": [{"type": "Counter"}]}])");
  w.comp<Toggler>("T")->target = w.comp<Counter>("Q");
  // Subtracts the updates already made while loading, so three frames must add exactly 3: a lost
  // turn would give less, a doubled one more.
  int before = w.comp<Counter>("Q")->updates;
  w.frames(3);
  EXPECT_EQ(w.comp<Counter>("Q")->updates, before + 3);
}

}  // namespace
