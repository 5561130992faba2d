/*
 * Checks how typed signals reach their listeners, which ones the engine raises, and when the save
 * store's version changes. Listeners append words to a list in the order they are called, and each
 * test compares the whole list, so an extra or misplaced signal fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Signals.h"
#include "platform/store/SaveStore.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

struct Ping {
  int n;
};
struct Pong {};

TEST(Signals, ListenersHearTheirOwnTypeInOrderAndMayForgetAnyoneWhileTheyRun) {
  Signals s;
  std::vector<std::string> heard;
  // Declared before the first listener, which captures it by reference, because the number is
  // known only once the second listener is added.
  int second = 0;
  const int first = s.listen<Ping>([&](const Ping& p) {
    heard.push_back("a" + std::to_string(p.n));
    if (p.n == 2) s.forget(second);  // the one after it in this very raise
  });
  second = s.listen<Ping>([&](const Ping& p) { heard.push_back("b" + std::to_string(p.n)); });
  s.listen<Pong>([&](const Pong&) {
    heard.push_back("pong");
    s.listen<Pong>([&](const Pong&) { heard.push_back("late"); });  // hears the next raise only
  });
  s.raise(Ping{1});
  s.raise(Pong{});
  s.raise(Ping{2});
  s.raise(Ping{3});
  s.forget(first);
  s.raise(Ping{4});
  s.raise(Pong{});
  // Forgetting takes effect within the running raise, so there is no "b2". Ping 4 finds no
  // listener left and adds nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "pong", "a2", "a3", "pong", "late"}));
}

// What a watcher of the game hears from the engine: starts, activity, destroys and a
// component's own word that its state moved on.
class Counter : public Component {
 public:
  void Bump() { changed(); }
};

TEST(Signals, TheEngineSaysWhatStartedSwitchedWentAndChanged) {
  TestWorld w([](TypeRegistry& r) { r.add<Counter>("Counter"); });
  std::vector<std::string> heard;
  Signals& s = w.engine->signals();
  s.listen<Started>([&](const Started& e) { heard.push_back("start " + e.component->object().name()); });
  s.listen<ActivityChanged>([&](const ActivityChanged& e) {
    heard.push_back(std::string(e.object->active() ? "on " : "off ") + e.object->name());
  });
  s.listen<ObjectGone>([&](const ObjectGone& e) { heard.push_back("gone " + e.object->name()); });
  s.listen<StateChanged>([&](const StateChanged& e) { heard.push_back("changed " + e.source->object().name()); });
  s.listen<SceneActivated>([&](const SceneActivated&) { heard.push_back("scene"); });
  w.loadScene(R"([{"name": "A", "components": [{"type": "Counter"}], "children": [{"name": "B"}]}])");
  // While loading, only the root A reports coming on, and the signal for the scene arrives before
  // any start.
  EXPECT_EQ(heard, (std::vector<std::string>{"on A", "scene", "start A"}));
  heard.clear();
  SceneObject* a = w.obj("A");
  a->setActive(false);
  a->setActive(true);
  a->component<Counter>()->Bump();
  w.engine->destroy(a);
  w.frames(1);
  // Switching reports the parent before the child, destruction the child before the parent.
  // Destroying sends no "off", and switching back on brings no second start.
  EXPECT_EQ(heard, (std::vector<std::string>{"off A", "off B", "on A", "on B", "changed A", "gone B", "gone A"}));
}

TEST(Signals, TheSaveStoresVersionMovesOnEveryChangeOfAValueAndOnlyThen) {
  Log log;
  auto store = SaveStore::inMemory(log);
  std::uint64_t seen = store->version();
  // Each call also takes the current version as the new baseline, so a check covers only what
  // happened since the previous one.
  auto moved = [&] {
    const bool m = store->version() != seen;
    seen = store->version();
    return m;
  };
  store->prefs().setInt("Level2", 1);
  EXPECT_TRUE(moved());
  store->prefs().setInt("Level2", 1);
  EXPECT_FALSE(moved());  // the same value again
  store->protectedPrefs().setInt("CurrentMoney", 7);
  EXPECT_TRUE(moved());
  store->protectedPrefs().setInt("CurrentMoney", 7);
  // Saving writes no new value, so together with the repeated 7 it must leave the version alone.
  store->save();
  EXPECT_FALSE(moved());
  store->prefs().setFloat("Volume", 0.5f);
  EXPECT_TRUE(moved());
  store->reset();
  EXPECT_TRUE(moved());
}

}  // namespace
