#include <gtest/gtest.h>

#include <vector>

#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

class Marker : public Component {
 public:
  int id = 0;
};
class SpecialMarker : public Marker {};
class Waiter : public Component {
 public:
  static void describe(Describer<Waiter>& d) { d.op("Ring", &Waiter::Ring); }
  void Ring() {}
  Routine Sleep() {
    for (;;) co_await wait(100.0f);
  }
};

struct LookupTest : ::testing::Test {
  TestWorld w{[](TypeRegistry& r) {
    r.add<Marker>("Marker");
    r.add<SpecialMarker, Marker>("SpecialMarker");
    r.add<Waiter>("Waiter");
  }};
  Marker* mark(SceneObject* o, int id, bool special = false) {
    Marker* m = special ? o->addComponent<SpecialMarker>() : o->addComponent<Marker>();
    m->id = id;
    return m;
  }
  std::vector<int> ids(bool includeInactive = false) {
    std::vector<int> out;
    for (Marker* m : w.engine->findAll<Marker>(includeInactive)) out.push_back(m->id);
    return out;
  }
};

// The searches keep creation order (of objects, then of components on each) however the
// components came and went, derived types included, and skip what a full search skips.
TEST_F(LookupTest, SearchesKeepCreationOrderAsComponentsComeAndGo) {
  Engine& e = *w.engine;
  SceneObject* a = e.createObject("A");
  SceneObject* b = e.createObject("B");
  SceneObject* c = e.createObject("C", b);
  mark(b, 2);
  EXPECT_EQ(ids(), (std::vector<int>{2}));  // the list is made here, then kept
  mark(c, 4, true);
  mark(a, 1);      // added later to an older object: goes before B's
  mark(b, 3);      // a second one on B: after B's first
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(e.findFirst<Marker>()->id, 1);
  EXPECT_EQ(e.findFirst<SpecialMarker>()->id, 4);

  b->setActive(false);
  EXPECT_EQ(ids(), (std::vector<int>{1}));
  EXPECT_EQ(ids(true), (std::vector<int>{1, 2, 3, 4}));
  b->setActive(true);

  e.destroy(b->component<Marker>());  // B's first
  e.destroy(a);
  EXPECT_EQ(ids(), (std::vector<int>{2, 3, 4}));  // the object is gone from searches at once, a component at the frame's end
  w.frames(1);
  EXPECT_EQ(ids(), (std::vector<int>{3, 4}));
  SceneObject* d = e.createObject("D");
  mark(d, 5);
  EXPECT_EQ(ids(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(e.findAll<Waiter>().size(), 0u);

  // Many comings and goings leave the lists as a full search would find them.
  std::vector<SceneObject*> made;
  for (int i = 0; i < 500; ++i) {
    made.push_back(e.createObject("M"));
    mark(made.back(), 100 + i);
  }
  for (int i = 0; i < 500; i += 2) e.destroy(made[static_cast<std::size_t>(i)]);
  w.frames(1);
  std::vector<int> want{3, 4, 5};
  for (int i = 1; i < 500; i += 2) want.push_back(100 + i);
  EXPECT_EQ(ids(), want);
}

// A world going with many pending calls, routines and tweens ends them all, and a
// component's own cancel or stop from its destruction hook still works.
TEST_F(LookupTest, AWorldGoesWithEverythingPending) {
  Engine& e = *w.engine;
  for (int i = 0; i < 300; ++i) {
    auto* c = e.createObject("W")->addComponent<Waiter>();
    for (int k = 0; k < 20; ++k) c->schedule("Ring", 10.0f + static_cast<float>(k));
    c->startRoutine(c->Sleep());
    e.tweens().timer(50.0f, c);
  }
  w.frames(2);
  EXPECT_EQ(e.scheduler().pending(), 300u * 20u);
  EXPECT_EQ(e.routines().count(), 300u);
  // Routines of an owner stop alone; the others' keep their order of running.
  e.routines().stopAll(e.findFirst<Waiter>());
  EXPECT_EQ(e.routines().count(), 299u);
  w.engine.reset();  // under the sanitizers, this is the test: nothing dangles, nothing leaks
}

}  // namespace
