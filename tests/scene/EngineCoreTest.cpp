/*
 * Runs small scenes through the engine and checks lifecycle order, scheduled calls, template
 * copies, events, references, load reports, world transforms and the nearest-by-tag search. A
 * Probe component writes its hooks and operations into a journal as label:what, and several tests
 * step the engine and compare that journal with the expected order. Tests connect the journal only
 * once the component exists, so hooks that ran earlier leave no entry. Destruction takes effect at
 * the end of a frame, so tests ask for it, step the engine and then look.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// Records every hook and operation call, so tests can read the order back.
class Probe : public Component {
 public:
  int count = 0;
  std::string label;
  Ref<SceneObject> other;
  Event onPing;
  std::vector<std::string>* journal = nullptr;

  // The strings given here are the names that scene data and schedule() look up, such as "Tick" in
  // schedule("Tick", 0.5f) or Add in the binding "B#Probe.Add". The journal is not among them, so
  // a test has to set it in code.
  static void describe(Describer<Probe>& d) {
    d.field("count", &Probe::count)
        .field("label", &Probe::label)
        .field("other", &Probe::other)
        .field("onPing", &Probe::onPing)
        .op("Tick", &Probe::Tick)
        .op("Tock", &Probe::Tock)
        .op("Add", &Probe::Add)
        .op("Ping", &Probe::Ping);
  }
  void note(const std::string& what) {
    if (journal) journal->push_back(label + ":" + what);
  }
  void onCreate() override { note("create"); }
  void onActivate() override { note("enable"); }
  void onStart() override { note("start"); }
  void onUpdate() override {
    // Every update is counted but only the first is noted, so running many frames does not fill
    // the journal.
    if (updates++ == 0) note("update");
  }
  void onDeactivate() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void Tick() { note("Tick"); }
  void Tock() {
    // Noted before any cancelling, so the journal also holds the Tock that did it.
    note("Tock");
    if (cancelSelf) cancelScheduled("Tock");
    if (cancelOther) cancelScheduled("Tick");
  }
  void Add(int n) { count += n; }
  void Ping() { onPing.invoke(); }

  int updates = 0;
  bool cancelSelf = false;
  bool cancelOther = false;
};

void registerProbe(TypeRegistry& r) { r.add<Probe>("Probe"); }

struct CoreTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the world, whose teardown still notes
  TestWorld w{registerProbe};
  // By the time a test calls this, loadScene has already run the start and the first update, so
  // the journal begins empty and shows only what happens later.
  Probe* probe(const std::string& path) {
    Probe* p = w.comp<Probe>(path);
    if (p) p->journal = &journal;
    return p;
  }
};

TEST_F(CoreTest, LifecycleRunsCreateEnableBeforeAnyStartAndStartBeforeUpdate) {
  Engine& e = *w.engine;
  SceneObject* a = e.createObject("A");
  SceneObject* b = e.createObject("B");
  // Has to come before addComponent: on an active object onCreate runs inside that call, before
  // the journal is connected, and "b:create" would never be recorded.
  b->setActive(false);
  auto* pa = a->addComponent<Probe>();
  pa->label = "a";
  pa->journal = &journal;  // added after onCreate ran inside addComponent
  auto* pb = b->addComponent<Probe>();
  pb->label = "b";
  pb->journal = &journal;
  e.step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "a:update"}));
  journal.clear();
  b->setActive(true);  // an inactive object's components are created when it first activates
  e.step();
  EXPECT_EQ(journal, (std::vector<std::string>{"b:create", "b:enable", "b:start", "b:update"}));
  journal.clear();
  e.destroy(a);
  EXPECT_TRUE(Ref<SceneObject>(a));  // still there until the end of the frame
  // Taken while the component still exists. After the next step pa points at nothing, so only the
  // Ref may be asked about it.
  Ref<Probe> ref(pa);
  e.step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a:disable", "a:destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(CoreTest, ScheduledCallsFireInDueOrderOnScaledTimeAndCancelByName) {
  w.loadScene(R"([{"name": "P", "components": [{"type": "Probe", "label": "p"}]}])");
  Probe* p = probe("P");
  p->schedule("Tick", 0.5f);
  // Counted from here, Tock falls due at 0.2, 0.45, 0.70 and 0.95 s, and Tick once at 0.5 s. The
  // runs below reach 0.15, 0.25 and 0.55 s.
  p->scheduleRepeating("Tock", 0.2f, 0.25f);
  // Both sides of the threshold: 0.15 s does not fire, 0.25 s does.
  w.run(0.15f);
  EXPECT_TRUE(journal.empty());
  w.run(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"p:Tock"}));
  w.run(0.3f);  // Tock at 0.47, Tick at 0.52
  EXPECT_EQ(journal, (std::vector<std::string>{"p:Tock", "p:Tock", "p:Tick"}));
  EXPECT_TRUE(p->isScheduled("Tock"));
  EXPECT_FALSE(p->isScheduled("Tick"));
  journal.clear();
  // With a time scale of 0 the scheduler's time stands still, so 2 s of frames bring no call
  // closer.
  w.engine->clock().setTimeScale(0);
  w.run(2.0f);
  EXPECT_TRUE(journal.empty());
  w.engine->clock().setTimeScale(1);
  // Scaled time goes on from 0.55 to 0.75 s and passes only the Tock due at 0.70, hence one entry.
  w.run(0.2f);
  EXPECT_EQ(journal.size(), 1u);
  p->cancelScheduled("Tock");
  // Without a name this asks about any waiting call: Tick has fired and Tock is cancelled, so none
  // is left.
  EXPECT_FALSE(p->isScheduled());
  w.run(1.0f);
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(CoreTest, LongFrameFiresEveryOwedPeriodInOrderAndCancelInsideCallbackSticks) {
  w.loadScene(R"([{"name": "P", "components": [{"type": "Probe", "label": "p"}]}])");
  Probe* p = probe("P");
  p->scheduleRepeating("Tick", 0.1f, 0.1f);
  p->schedule("Tock", 0.25f);
  // A single frame of 0.45 s owes Tick at 0.1, 0.2, 0.3 and 0.4 and Tock at 0.25. Calls are merged
  // by due time, so Tock lands between the second and third Tick.
  w.engine->step(0.45f);
  EXPECT_EQ(journal, (std::vector<std::string>{"p:Tick", "p:Tick", "p:Tock", "p:Tick", "p:Tick"}));
  journal.clear();
  p->cancelOther = true;
  p->schedule("Tock", 0.12f);  // fires at ~0.57 and cancels Tick, though Tick still owes 0.6
  // This frame covers 0.45 to 0.65 s. Tick runs at 0.5, then Tock cancels it before 0.6, so a call
  // already owed within the same frame must be dropped too.
  w.engine->step(0.2f);
  EXPECT_EQ(journal, (std::vector<std::string>{"p:Tick", "p:Tock"}));
  EXPECT_FALSE(p->isScheduled("Tick"));
}

TEST_F(CoreTest, ScheduledCallsRunWhileInactiveAndDieWithTheirComponent) {
  w.loadScene(R"([{"name": "P", "components": [{"type": "Probe", "label": "p"}]}])");
  Probe* p = probe("P");
  p->scheduleRepeating("Tick", 0.1f, 0.1f);
  w.obj("P")->setActive(false);
  // Deactivation does not pause scheduled calls: 0.25 s still brings the Ticks due at 0.1 and 0.2.
  w.run(0.25f);
  EXPECT_EQ(journal, (std::vector<std::string>{"p:disable", "p:Tick", "p:Tick"}));
  // Destroys the component alone. Its object stays, which is why P can still be looked up below,
  // and the repeating Tick must leave the scheduler with it.
  w.engine->destroy(p);
  w.engine->step();
  EXPECT_EQ(w.engine->scheduler().pending(), 0u);
  EXPECT_EQ(w.obj("P")->component<Probe>(), nullptr);
}

TEST_F(CoreTest, UnknownOperationNameIsLoud) {
  w.loadScene(R"([{"name": "P", "components": [{"type": "Probe"}]}])");
  // The name is checked when the call is made, not when it falls due: the error is in the log
  // before any frame has run.
  w.comp<Probe>("P")->schedule("Nope", 1);
  EXPECT_EQ(w.log().errorCount(), 1u);
  EXPECT_TRUE(w.log().contains("has no operation \"Nope\""));
}

TEST_F(CoreTest, TemplateCopyCreatesComponentsInsideTheCallWithFieldsSetBeforeStart) {
  // The path in "other" starts at the template's own root, so in each copy it must lead to that
  // copy's own Child.
  Template t = w.addTemplate("Thing", R"({"name": "Thing", "tag": "Enemy", "components": [{"type": "Probe", "label": "t", "count": 2, "other": "Thing/Child"}],
      "children": [{"name": "Child"}]})");
  w.loadScene("[]");
  SceneObject* o = w.engine->spawn(t, {1, 2, 3}, Quat::euler(0, 90, 0));
  ASSERT_TRUE(o);
  auto* p = o->component<Probe>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->count, 2);
  EXPECT_EQ(p->other.get(), o->findChild("Child"));
  // spawn returns with the components made and their fields filled, but not started. The caller
  // can therefore still change them before onStart, as the journal is connected here.
  EXPECT_FALSE(p->started());
  p->journal = &journal;
  p->count = 9;
  w.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"t:start", "t:update"}));
  EXPECT_EQ(o->position(), (Vec3{1, 2, 3}));
  EXPECT_NEAR(o->eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(w.engine->findWithTag("Enemy").size(), 1u);
  // Two copies are independent trees.
  SceneObject* o2 = w.engine->spawn(t, {}, {});
  EXPECT_NE(o2->component<Probe>()->other.get(), p->other.get());
}

TEST_F(CoreTest, DelayedDestroyAndEventBindings) {
  // The two bindings show both kinds of target: "B#Probe.Add" calls an operation of a component on
  // B, while "C.SetActive" calls one of the object itself.
  w.loadScene(R"([
    {"name": "A", "components": [{"type": "Probe", "onPing": [{"call": "B#Probe.Add", "arg": 5}, {"call": "C.SetActive", "arg": false}]}]},
    {"name": "B", "components": [{"type": "Probe"}]},
    {"name": "C"}])");
  int heard = 0;
  w.comp<Probe>("A")->onPing.addListener([&] { ++heard; });
  w.comp<Probe>("A")->Ping();
  EXPECT_EQ(w.comp<Probe>("B")->count, 5);
  EXPECT_FALSE(w.obj("C")->ownActive());
  EXPECT_EQ(heard, 1);
  Ref<SceneObject> b(w.obj("B"));
  w.engine->destroy(b.get(), 1.0f);
  // The delay is 1.0 s, so B must still be there after 0.9 s and be gone after 1.1 s.
  w.run(0.9f);
  EXPECT_TRUE(b);
  w.run(0.2f);
  EXPECT_FALSE(b);
  w.comp<Probe>("A")->Ping();  // a call whose target has gone is skipped
  // Only the binding to the missing target is skipped. The listener added in code still hears the
  // second Ping, so the count goes from 1 to 2.
  EXPECT_EQ(heard, 2);
}

// get() is for a target that must be there: a gone one reads null and says so once, with
// what was asked and what the target was. tryGet() is for one the rules let go: silent.
// A reference never set says nothing either way (the loader reports empty settings).
TEST_F(CoreTest, AGoneTargetIsReportedOnceByGetAndNeverByTryGet) {
  w.loadScene(R"([{"name": "HUD", "children": [{"name": "Bar", "components": [{"type": "Probe"}]}]},
                  {"name": "Foe", "components": [{"type": "Probe"}]}])");
  Ref<Probe> bar(w.comp<Probe>("HUD/Bar"));
  // A second reference to the same target, to show that the report is counted per target and not
  // per reference.
  Ref<Probe> sameBar = bar;
  Ref<SceneObject> foe(w.obj("Foe"));
  Ref<Probe> never;
  const std::size_t before = w.log().lines().size();
  EXPECT_EQ(bar.get(), w.comp<Probe>("HUD/Bar"));
  // Only the component goes here, while for Foe the whole object goes. Both kinds of reference
  // have to notice.
  w.engine->destroy(bar.get());
  w.engine->destroy(foe.get());
  w.frames(1);
  EXPECT_EQ(foe.tryGet(), nullptr);
  EXPECT_FALSE(foe);
  EXPECT_EQ(never.get(), nullptr);
  EXPECT_EQ(w.log().lines().size(), before) << "tryGet, a bool test and an empty reference say nothing";
  EXPECT_EQ(bar.get(), nullptr);
  EXPECT_EQ(sameBar.get(), nullptr);
  // Called by name so that the null can be compared instead of followed. It is the third request
  // for the same gone target and must add no line.
  EXPECT_EQ(bar.operator->(), nullptr);
  ASSERT_EQ(w.log().lines().size(), before + 1) << "once per target, whichever reference asks";
  const std::string& line = w.log().lines().back().text;
  EXPECT_NE(line.find("Probe"), std::string::npos) << line;
  EXPECT_NE(line.find("\"HUD/Bar#Probe\""), std::string::npos) << line;
  // Foe is a different target, so its first get() gets a line of its own, even though tryGet() has
  // already found it gone.
  EXPECT_EQ(foe.get(), nullptr);
  EXPECT_NE(w.log().lines().back().text.find("\"Foe\""), std::string::npos) << w.log().lines().back().text;
}

TEST_F(CoreTest, SceneDataWithSeveralFaultsIsRefusedWithAllOfThemNamed) {
  LoadReport r;
  auto spec = w.parse(R"([
    {"name": "HUD", "components": [{"type": "Probe", "count": "three", "other": "HUD/Missing"}],
     "children": [{"name": "Bar", "components": [{"type": "NoSuchThing"}]}]},
    {"name": "Z", "components": [{"type": "Probe", "onPing": [{"call": "HUD#Probe.Nope"}], "bogus": 1}]}])",
                      r);
  EXPECT_FALSE(spec);
  std::string all = r.str();
  // Reading goes on past the first fault. The five are the text in count, the missing path, the
  // unknown type, the unknown operation and the unknown field.
  EXPECT_EQ(r.problems.size(), 5u) << all;
  EXPECT_NE(all.find("object \"HUD\": component Probe: field \"count\": expected an integer"), std::string::npos) << all;
  EXPECT_NE(all.find("no object at path \"HUD/Missing\""), std::string::npos) << all;
  EXPECT_NE(all.find("object \"HUD/Bar\": component NoSuchThing: unknown component type"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown operation \"Nope\" of Probe"), std::string::npos) << all;
  EXPECT_NE(all.find("field \"bogus\": unknown field of Probe"), std::string::npos) << all;
}

// A tree put together in code never met the reader; the build reads its fields through the same
// reader as validation, so it says what validation says, and makes none of it.
TEST_F(CoreTest, ABuildSaysWhatValidationSaysAndMakesNothingOfAFaultyTree) {
  LoadReport validated;
  EXPECT_FALSE(w.parse(R"([{"name": "Box", "components": [{"type": "Probe", "count": "three"}],
      "children": [{"name": "Lid", "components": [{"type": "Probe", "onPing": [{"call": "Box#Nope.Tick"}]}]}]}])",
                       validated));
  ASSERT_EQ(validated.problems.size(), 2u) << validated.str();

  const TypeInfo* probeType = w.types.find("Probe");
  // The same Box and Lid as in the JSON above, with the same two faults, but put together without
  // w.parse.
  ObjectSpec box, lid;
  box.name = "Box";
  box.components.push_back({probeType, Json{{"count", "three"}}, true});
  lid.name = "Lid";
  lid.components.push_back({probeType, Json{{"onPing", Json::array({Json{{"call", "Box#Nope.Tick"}}})}}, true});
  box.children.push_back(lid);
  w.content->addTemplate("Box", std::make_shared<const ObjectSpec>(box));
  LoadReport none;
  EXPECT_EQ(w.engine->spawn(w.content->loadTemplate("Box", none)), nullptr);
  // Neither the root nor the child may be left behind, so a refused spawn leaves no half-built
  // tree in the scene.
  EXPECT_EQ(w.obj("Box"), nullptr);
  EXPECT_EQ(w.obj("Box/Lid"), nullptr);
  for (LoadProblem p : validated.problems) {
    // The file name is the only part expected to differ, so it is replaced before the texts are
    // compared.
    p.file = "templates/Box.json";
    EXPECT_TRUE(w.log().contains(p.str())) << p.str();
  }
}

TEST_F(CoreTest, TransformHierarchyComposesPositionRotationAndScale) {
  Engine& e = *w.engine;
  SceneObject* parent = e.createObject("P");
  parent->setPosition({10, 0, 0});
  parent->setEulerAngles({0, 90, 0});
  parent->setLocalScale({2, 2, 2});
  SceneObject* child = e.createObject("C", parent);
  child->setLocalPosition({0, 0, 1});
  // Scale comes first, then rotation, then position: (0,0,1) doubled is (0,0,2), turned 90 degrees
  // about y is (2,0,0), and moved by the parent is (12,0,0).
  Vec3 p = child->position();
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  EXPECT_NEAR(parent->toLocal(p).z, 1, 1e-4);
  // Without a Keep argument the world placement is kept, so the child stays at x = 12 with scale 2
  // although the parent is gone.
  child->setParent(nullptr);
  EXPECT_NEAR(child->position().x, 12, 1e-4);
  EXPECT_NEAR(child->worldScale().x, 2, 1e-4);
  child->lookAt(child->position());  // zero direction: unchanged, no NaN
  EXPECT_TRUE(std::isfinite(child->rotation().w));
  child->setEulerAngles({0, 0, 0});
  child->rotate({0, 45, 0});
  child->rotate({0, 45, 0});
  EXPECT_NEAR(child->eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(e.findAny("P"), parent);
  EXPECT_EQ(parent->childCount(), 0u);
}

// World values are kept between reads: every change of an ancestor must still show.
TEST_F(CoreTest, CachedWorldTransformsFollowEveryAncestorsChange) {
  Engine& e = *w.engine;
  SceneObject* top = e.createObject("Top");
  SceneObject* mid = e.createObject("Mid", top);
  SceneObject* leaf = e.createObject("Leaf", mid);
  mid->setLocalPosition({1, 0, 0});
  leaf->setLocalPosition({0, 0, 2});
  // What composing the chain afresh gives.
  auto expectFresh = [&](const char* when) {
    SCOPED_TRACE(when);
    const Vec3 p = leaf->position(), fresh = mid->toWorld(leaf->localPosition());
    EXPECT_NEAR(distance(p, fresh), 0.0f, 1e-5f);
    const Quat r = leaf->rotation();
    const Quat freshR = ((leaf->parent() ? leaf->parent()->rotation() : Quat{}) * leaf->localRotation()).normalized();
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(r.x * freshR.x + r.y * freshR.y + r.z * freshR.z + r.w * freshR.w), 1.0f, 1e-5f);
  };
  expectFresh("at first");
  top->setPosition({5, 0, 0});
  expectFresh("the top moved");
  top->setEulerAngles({0, 90, 0});
  expectFresh("the top turned");
  top->setLocalScale({2, 1, 3});
  expectFresh("the top was scaled");
  EXPECT_NEAR(leaf->worldScale().z, 3.0f, 1e-5f);
  SceneObject* other = e.createObject("Other");
  other->setPosition({0, 10, 0});
  // Keep::Local leaves the local values alone, so the chain moves to the new parent: (0,10,0) plus
  // (1,0,0) plus (0,0,2) puts the leaf at y = 10.
  mid->setParent(other, Keep::Local);
  expectFresh("the middle changed parents");
  EXPECT_NEAR(leaf->position().y, 10.0f, 1e-5f);
  // The line above has just read y = 10, so a move two levels up must discard that kept value.
  other->translate({0, 1, 0});
  EXPECT_NEAR(leaf->position().y, 11.0f, 1e-5f);
}

// The nearest tagged object from the index is the one a scan of findWithTag picks (the
// first at the least distance), through moves, retags, copies, deactivation and destroys.
TEST_F(CoreTest, NearestTaggedObjectIsTheOneAScanFinds) {
  Engine& e = *w.engine;
  Random& rnd = e.random();
  SceneObject* band = e.createObject("Band");
  std::vector<SceneObject*> all;
  for (int i = 0; i < 400; ++i) {
    SceneObject* o = e.createObject("S", i % 5 == 0 ? band : nullptr);
    o->setTag(i % 3 == 0 ? "Other" : "Soldier");
    // Whole units, so equal distances (ties) happen.
    o->setPosition({std::round(rnd.range(-40.0f, 40.0f)), 0, std::round(rnd.range(-40.0f, 40.0f))});
    all.push_back(o);
  }
  auto scan = [&](const Vec3& at, float within) -> SceneObject* {
    SceneObject* best = nullptr;
    float bestD = 0;
    for (SceneObject* s : e.findWithTag("Soldier")) {
      const float d = sqrDistance(s->position(), at);
      // The strict comparison keeps the first of several equally near objects, in findWithTag
      // order, and the index must settle ties the same way. The range is inclusive, and an
      // infinite one lets everything through.
      if (d <= within * within && (!best || d < bestD)) {
        best = s;
        bestD = d;
      }
    }
    return best;
  };
  auto check = [&](const char* when, float span = 60.0f) {
    SCOPED_TRACE(when);
    for (int q = 0; q < 200; ++q) {
      const Vec3 at{std::round(rnd.range(-span, span) * 4) / 4, 0, std::round(rnd.range(-span, span) * 4) / 4};
      // Every fourth query is limited to 5 units, so some may find nobody, and the index must then
      // return null as the scan does.
      const float within = q % 4 == 0 ? 5.0f : std::numeric_limits<float>::infinity();
      ASSERT_EQ(e.findNearestWithTag("Soldier", at, within), scan(at, within)) << at.x << "," << at.z;
    }
  };
  check("at first");
  // Moves the 80 soldiers and others under the band without touching them directly, so the index
  // has to notice a parent's move.
  band->setPosition({30, 0, -20});
  for (int i = 1; i < 400; i += 7) all[static_cast<std::size_t>(i)]->translate({3, 0, 1});
  check("after moves");
  for (int i = 2; i < 400; i += 11) all[static_cast<std::size_t>(i)]->setTag(i % 2 ? "Soldier" : "Other");
  for (int i = 4; i < 400; i += 13) all[static_cast<std::size_t>(i)]->setActive(false);
  for (int i = 6; i < 400; i += 17) e.destroy(all[static_cast<std::size_t>(i)]);
  // Runs before the step, while the destroyed objects are only marked, so both searches must
  // already agree on them.
  check("after retags, deactivation and destroys asked");
  e.step();
  for (int i = 0; i < 20; ++i) {
    SceneObject* o = e.createObject("New");
    o->setTag("Soldier");
    // Unrounded and spread to 80 units, twice as far as the first ones, so the index also meets
    // positions outside its earlier area.
    o->setPosition({rnd.range(-80.0f, 80.0f), 0, rnd.range(-80.0f, 80.0f)});
  }
  check("after the destroys and new soldiers");
  // Most of them packed on a ring round one point, as soldiers stand round the hero: the
  // grid splits its cells finer there.
  for (int i = 0; i < 400; i += 2)
    if (i < 6 || (i - 6) % 17 != 0) {
      // The test above skips 6, 23, 40 and so on, the objects destroyed earlier, whose pointers
      // are no longer valid. The rest go round a circle of radius 1, rounded to eighths, so many
      // share a spot.
      const float a = static_cast<float>(i) * 0.05f;
      all[static_cast<std::size_t>(i)]->setPosition({std::round(std::cos(a) * 8) / 8, 0, std::round(std::sin(a) * 8) / 8});
    }
  check("packed round one point", 3.0f);
  check("packed, from afar");
  EXPECT_EQ(e.findNearestWithTag("Nobody", {}), nullptr);
}

}  // namespace

namespace {

// Copies a template from its update, once; the copy's probe notes its lifecycle.
class Spawner : public Component {
 public:
  Template what;
  std::vector<std::string>* journal = nullptr;
  // Also the flag for having spawned. It stays set after the copy is destroyed, so no second copy
  // appears later in the test.
  Probe* made = nullptr;
  static void describe(Describer<Spawner>& d) { d.field("what", &Spawner::what); }
  void onUpdate() override {
    if (made || !journal) return;  // waits for the test to hand it the journal
    SceneObject* o = engine().spawn(what);
    made = o->component<Probe>();
    made->journal = journal;
    made->label = "copy";
    made->schedule("Tick", 0.0f);  // scheduled from inside the frame that spawned it
    journal->push_back("spawned");
  }
};

TEST(SpawnedDuringUpdate, StartsNextFrameBeforeItsFirstUpdateAndItsCallsRun) {
  std::vector<std::string> journal;
  TestWorld w([](TypeRegistry& r) {
    r.add<Probe>("Probe");
    r.add<Spawner>("Spawner");
  });
  w.addTemplate("Thing", R"({"name": "Thing", "components": [{"type": "Probe"}]})");
  w.loadScene(R"([{"name": "S", "components": [{"type": "Spawner", "what": "@Thing"}]}])");
  w.comp<Spawner>("S")->journal = &journal;
  w.frames(1);
  // The call with no delay falls due in the spawning frame, one frame before onStart. A scheduled
  // operation therefore cannot count on its component having started.
  EXPECT_EQ(journal, (std::vector<std::string>{"spawned", "copy:Tick"}));
  w.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"spawned", "copy:Tick", "copy:start", "copy:update"}));
  // Destroyed while a call waits: the call goes with it.
  Probe* copy = w.comp<Spawner>("S")->made;
  copy->schedule("Tick", 0.5f);
  w.engine->destroy(&copy->object());
  // Cleared after the destroy was asked for, so the two entries below prove that the hooks run in
  // the frame and not inside destroy().
  journal.clear();
  // One second goes past the Tick due at 0.5 s, which would show in the journal if it had
  // survived.
  w.run(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"copy:disable", "copy:destroy"}));
  EXPECT_EQ(w.engine->scheduler().pending(), 0u);
}

}  // namespace
