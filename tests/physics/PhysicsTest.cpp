/*
 * Exercises the physics module through small scenes: trigger and contact events, bodies, pushes,
 * rays and overlap queries. One frame is set to exactly one 0.02 s physics step, so a test moves
 * objects, runs a number of frames and can state how many events must have come. Recorder
 * components count the callbacks and share one journal, which shows the order between objects.
 * Loading a scene can already produce events, as objects that overlap from the start have entered
 * by the time loadScene returns. The randomised tests compare the module with a plain check of
 * every pair or ball.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "platform/core/Random.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/BallShape.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// Notes every contact it hears, with the physics step it came on, and can act from
// inside a handler the way game components do.
class Recorder : public Component {
 public:
  // Shared by the recorders of a test so that order across objects can be compared. While it is
  // null, events are counted but not written down.
  std::vector<std::string>* journal = nullptr;
  int enters = 0, stays = 0, exits = 0, collisions = 0;
  // One entry per stay, holding the step it came on; compared with enterStep to show that a stay
  // never shares the step of its enter.
  std::vector<std::uint64_t> stayStep;
  std::uint64_t enterStep = 0;
  Contact lastContact;
  // Called after the counters are updated, so inside it self.stays already includes the current
  // event. It runs for zone events, not for contacts.
  std::function<void(Recorder&, const std::string& kind, Collider& other)> action;

  // Lines read "listener:kind:other", for example "Zone:enter:Mover".
  void note(const std::string& kind, const std::string& other) {
    if (journal) journal->push_back(object().name() + ":" + kind + ":" + other);
  }
  std::uint64_t step() const { return engine().module<Physics>().stepCount(); }
  void onZoneEnter(Collider& o) override {
    ++enters;
    enterStep = step();
    note("enter", o.object().name());
    if (action) action(*this, "enter", o);
  }
  // Stays are counted but kept out of the journal, so its last line remains the latest enter, exit
  // or collision however many steps pass.
  void onZoneStay(Collider& o) override {
    ++stays;
    stayStep.push_back(step());
    if (action) action(*this, "stay", o);
  }
  void onZoneLeave(Collider& o) override {
    ++exits;
    note("exit", o.object().name());
    if (action) action(*this, "exit", o);
  }
  // The contact is copied, so a test can look at its normal and velocity after the callback has
  // returned.
  void onContact(Contact& c) override {
    ++collisions;
    lastContact = c;
    note("collision", c.object ? c.object->name() : "?");
  }
};

// Scenes name the component by this string, so each world that loads a "Recorder" has to be built
// with this function.
void registerRecorder(TypeRegistry& r) { r.add<Recorder>("Recorder"); }

EngineOptions oneStepPerFrame() {
  EngineOptions o = TestWorld::quietOptions();
  o.frameStep = 0.02f;  // exactly one physics step per frame
  return o;
}

struct PhysicsTest : ::testing::Test {
  // Declared before the world so that it is destroyed after it; recorders hold a pointer to it for
  // as long as they live.
  std::vector<std::string> journal;
  TestWorld w{registerRecorder, oneStepPerFrame()};
  Physics& physics() { return w.engine->module<Physics>(); }
  // Connects the recorder to the journal. Events that came during loadScene are therefore in the
  // counters but not in the journal.
  Recorder* rec(const std::string& path) {
    Recorder* r = w.comp<Recorder>(path);
    if (r) r->journal = &journal;
    return r;
  }
  std::uint64_t steps() { return physics().stepCount(); }
  // A test also fails if the fixture's world logged an error, even when all its own checks held.
  void TearDown() override { EXPECT_EQ(w.log().errorCount(), 0u); }
};

// The box reaches 2 from the origin and the ball starts at 10 with radius 0.5, so nothing touches
// until a test moves the mover.
constexpr const char* kZoneAndMover = R"([
  {"name": "Zone", "components": [{"type": "BoxShape", "size": [4, 4, 4], "isTrigger": true},
                                  {"type": "Recorder"}]},
  {"name": "Mover", "position": [10, 0, 0],
   "components": [{"type": "BallShape", "radius": 0.5}, {"type": "Recorder"}]}])";

TEST_F(PhysicsTest, ZoneEntersThenStaysFromTheNextStepThenLeaves) {
  w.loadScene(kZoneAndMover);
  Recorder* zone = rec("Zone");
  Recorder* mover = rec("Mover");
  EXPECT_EQ(physics().colliderCount(), 2u);
  EXPECT_EQ(zone->enters, 0);

  // At 1.9 the ball spans 1.4 to 2.4 on x, across the box face at 2.
  w.obj("Mover")->setPosition({1.9f, 0, 0});  // the sphere reaches into the box
  w.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"Zone:enter:Mover", "Mover:enter:Zone"}));
  EXPECT_EQ(zone->stays, 0);
  EXPECT_EQ(mover->stays, 0);

  // One stay per step for each side, so three frames give three; the enter is not repeated.
  w.frames(3);
  EXPECT_EQ(zone->stays, 3);
  EXPECT_EQ(mover->stays, 3);
  EXPECT_EQ(zone->enters, 1);

  w.obj("Mover")->setPosition({10, 0, 0});
  w.frames(1);
  EXPECT_EQ(journal.back(), "Mover:exit:Zone");
  EXPECT_EQ(zone->exits, 1);
  w.frames(3);
  EXPECT_EQ(zone->stays, 3);
  EXPECT_EQ(zone->exits, 1);

  // Two steps in one long frame: the stay comes on the second, not with the enter.
  w.obj("Mover")->setPosition({0, 0, 0});
  // 0.04 s holds two 0.02 s steps: the first gives the second enter, the other gives the fourth
  // stay, one step number later.
  w.engine->step(0.04f);
  EXPECT_EQ(zone->enters, 2);
  ASSERT_EQ(zone->stayStep.size(), 4u);
  EXPECT_EQ(zone->stayStep.back(), zone->enterStep + 1);
}

TEST_F(PhysicsTest, MovingFromOneTriggerToAnotherInOneStepExitsBeforeItEnters) {
  // B joins the world before A, so ordering by pair alone would put B's enter first.
  w.loadScene(R"([
    {"name": "B", "position": [20, 0, 0], "components": [{"type": "BoxShape", "size": [4, 4, 4], "isTrigger": true}]},
    {"name": "A", "components": [{"type": "BoxShape", "size": [4, 4, 4], "isTrigger": true}]},
    {"name": "Mover", "components": [{"type": "BallShape", "radius": 0.5}, {"type": "Recorder"}]}])");
  // The mover lies in A from the start, so its enter came during the load and the next frame gives
  // its one stay.
  Recorder* mover = rec("Mover");
  w.frames(1);
  journal.clear();
  w.obj("Mover")->setPosition({20, 0, 0});
  w.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"Mover:exit:A", "Mover:enter:B"}));
  EXPECT_EQ(mover->stays, 1);  // the stay in A of the step before
}

// How a collider can leave the world while it overlaps a trigger.
enum class Leave { DisableCollider, DeactivateObject, DestroyObject };

TEST_F(PhysicsTest, LeavingTheWorldEndsContactsWithoutAnExitAndComingBackEntersAgain) {
  struct Case {
    Leave how;
    const char* who;
  };
  // Each way of leaving is tried from both sides, since the one left behind may be the trigger or
  // the solid collider.
  const Case cases[] = {{Leave::DisableCollider, "Mover"}, {Leave::DisableCollider, "Zone"},
                        {Leave::DeactivateObject, "Mover"}, {Leave::DeactivateObject, "Zone"},
                        {Leave::DestroyObject, "Mover"},    {Leave::DestroyObject, "Zone"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.who) + " leaves by " + std::to_string(static_cast<int>(c.how)));
    TestWorld world{registerRecorder, oneStepPerFrame()};
    world.loadScene(kZoneAndMover);
    world.obj("Mover")->setPosition({0, 0, 0});
    // The first step gives the enter and the second the stay, so each case starts from a settled
    // contact with one of each counted.
    world.frames(2);
    Recorder* zone = world.comp<Recorder>("Zone");
    Recorder* mover = world.comp<Recorder>("Mover");
    ASSERT_EQ(zone->enters, 1);
    ASSERT_EQ(mover->stays, 1);
    SceneObject* leaver = world.obj(c.who);
    const char* otherPath = std::string(c.who) == "Zone" ? "Mover" : "Zone";
    Recorder* other = world.comp<Recorder>(otherPath);
    switch (c.how) {
      case Leave::DisableCollider: leaver->component<Collider>()->setEnabled(false); break;
      case Leave::DeactivateObject: leaver->setActive(false); break;
      case Leave::DestroyObject: world.engine->destroy(leaver); break;
    }
    world.frames(3);
    // Three steps later the side that remains has heard neither an exit nor another stay, and the
    // contact itself is gone.
    EXPECT_EQ(other->exits, 0);
    EXPECT_EQ(other->stays, 1);
    EXPECT_EQ(world.engine->module<Physics>().contactCount(), 0u);
    // A destroyed leaver must not be touched again, so this branch ends before the code below
    // reads its recorder or switches it back on.
    if (c.how == Leave::DestroyObject) {
      EXPECT_EQ(world.obj(c.who), nullptr);
      EXPECT_EQ(world.engine->module<Physics>().colliderCount(), 1u);
      continue;
    }
    Recorder* self = leaver->component<Recorder>();
    EXPECT_EQ(self->exits, 0);
    if (c.how == Leave::DisableCollider) leaver->component<Collider>()->setEnabled(true);
    else leaver->setActive(true);
    // Coming back counts as a new contact: one more enter on the first step and one more stay on
    // the second, for both sides.
    world.frames(2);
    EXPECT_EQ(other->enters, 2);
    EXPECT_EQ(self->enters, 2);
    EXPECT_EQ(other->stays, 2);
  }
}

TEST_F(PhysicsTest, ZoneThatDisablesItsOwnTriggerWhileTheHeroIsInsideNeverSeesHimLeave) {
  w.loadScene(R"([
    {"name": "Zone", "components": [{"type": "BoxShape", "size": [4, 4, 4], "isTrigger": true},
                                    {"type": "Recorder"}]},
    {"name": "Hero", "tag": "Player", "components": [{"type": "CapsuleShape"}, {"type": "Recorder"}]}])");
  Recorder* zone = rec("Zone");
  Recorder* hero = rec("Hero");
  // The counter is raised before the action runs, so stays == 3 is true during the third stay
  // itself and the trigger goes off in the middle of dispatch.
  zone->action = [](Recorder& self, const std::string& kind, Collider& other) {
    if (kind == "stay" && other.object().hasTag("Player") && self.stays == 3)
      self.component<Collider>()->setEnabled(false);
  };
  w.frames(10);
  EXPECT_EQ(zone->stays, 3);
  EXPECT_EQ(hero->stays, 2);  // the hero's side of the third stay never came: the zone left first
  // The contact ended when the trigger was disabled, so walking away afterwards has no exit left
  // to report to either side.
  w.obj("Hero")->setPosition({30, 0, 0});
  w.frames(3);
  EXPECT_EQ(zone->exits, 0);
  EXPECT_EQ(hero->exits, 0);
}

TEST_F(PhysicsTest, HandlersThatDestroySpawnAndDisableDuringDispatchAreSafe) {
  // Two zones overlap; three arrows land in both in one step. The first zone's handler
  // destroys each arrow and spawns a marker collider in its place; a second zone must
  // not hear of a destroyed arrow, and the marker is met on the next step.
  w.loadScene(R"([
    {"name": "Eater", "components": [{"type": "BoxShape", "size": [6, 6, 6], "isTrigger": true},
                                     {"type": "Recorder"}]},
    {"name": "Watcher", "components": [{"type": "BoxShape", "size": [6, 6, 6], "isTrigger": true},
                                       {"type": "Recorder"}]},
    {"name": "Arrow1", "tag": "Arrow", "position": [50, 0, 0], "components": [{"type": "BallShape"}]},
    {"name": "Arrow2", "tag": "Arrow", "position": [50, 0, 0], "components": [{"type": "BallShape"}]},
    {"name": "Arrow3", "tag": "Arrow", "position": [50, 0, 0], "components": [{"type": "BallShape"}]}])");
  Recorder* eater = rec("Eater");
  Recorder* watcher = rec("Watcher");
  // The tag check keeps the handler away from the watcher zone and from the untagged markers it
  // creates. Without it the markers would be destroyed and replaced in turn on later steps.
  eater->action = [](Recorder& self, const std::string& kind, Collider& other) {
    if (kind != "enter" || !other.object().hasTag("Arrow")) return;
    // The arrow is destroyed while the step is still handing out events, some of which name that
    // same arrow for the watcher.
    self.engine().destroy(&other.object());
    SceneObject* marker = self.engine().createObject("Marker");
    marker->addComponent<BallShape>()->isTrigger = true;
    marker->addComponent<Recorder>();
  };
  journal.clear();
  for (const char* a : {"Arrow1", "Arrow2", "Arrow3"}) w.obj(a)->setPosition({0, 0, 0});
  w.frames(1);
  int arrowsSeenByWatcher = 0;
  for (const auto& line : journal)
    if (line.starts_with("Watcher:enter:Arrow")) ++arrowsSeenByWatcher;
  EXPECT_EQ(eater->enters, 4);  // the watcher zone and three arrows
  EXPECT_EQ(arrowsSeenByWatcher, 0);
  EXPECT_EQ(w.engine->findWithTag("Arrow").size(), 0u);
  w.frames(2);
  EXPECT_EQ(watcher->exits, 0);
  EXPECT_EQ(eater->exits, 0);
  EXPECT_EQ(watcher->enters, 1 + 3);  // the eater, then the three markers
  EXPECT_EQ(eater->enters, 4 + 3);
  // The two zones and three markers; the arrows have left the count.
  EXPECT_EQ(physics().colliderCount(), 5u);

  // A handler that disables the other side: the other's pending events of the step die.
  SceneObject* hero = w.engine->createObject("Hero");
  hero->setPosition({40, 0, 0});
  hero->addComponent<BallShape>();
  // Replaces the arrow handler. The eater hears of the hero first and disables his collider, so
  // the watcher's enter, due in the same step, must be dropped.
  eater->action = [](Recorder&, const std::string& kind, Collider& other) {
    if (kind == "enter" && other.object().name() == "Hero") other.setEnabled(false);
  };
  int watcherBefore = watcher->enters;
  hero->setPosition({0, 0, 0});
  w.frames(2);
  // Seven enters from before plus the hero. The watcher's count does not move, even after a second
  // step.
  EXPECT_EQ(eater->enters, 8);
  EXPECT_EQ(watcher->enters, watcherBefore);
}

TEST_F(PhysicsTest, LayerChangeIsHonouredAtTheNextStep) {
  w.loadScene(R"([
    {"name": "Water", "layer": "Triggers",
     "components": [{"type": "BoxShape", "size": [10, 2, 10], "isTrigger": true}, {"type": "Recorder"}]},
    {"name": "Horse", "components": [{"type": "BallShape"}, {"type": "Recorder"}]}])");
  Recorder* horse = rec("Horse");
  const int water = layerIndex("Water"), triggers = layerIndex("Triggers"), def = layerIndex("Default");
  // Horse is on Default and the water object is still on Triggers, so this rule has no effect
  // until the object changes its layer.
  physics().ignoreLayers(water, def);
  // The horse stands in the water from the start, so this enter came during loadScene.
  EXPECT_EQ(horse->enters, 1);
  SceneObject* w2 = w.obj("Water");
  RayHit hit;
  // The ray drops from y = 5 onto the box, whose top is at y = 1. The last argument lets it hit
  // triggers, without which the water would be skipped whatever the mask.
  auto hitsWater = [&](unsigned mask) { return physics().castRay({0, 5, 0}, {0, -1, 0}, 10, hit, mask, true) &&
                                               hit.object == w2; };
  EXPECT_TRUE(hitsWater(layerBit(triggers)));

  w2->setLayer(water);
  EXPECT_FALSE(hitsWater(layerBit(triggers)));  // queries see it at once
  EXPECT_TRUE(hitsWater(layerBit(water)));
  w.frames(1);
  EXPECT_EQ(horse->exits, 1);  // both still in the world: a real exit
  w.frames(2);
  // The first step gave the enter and the next the exit, so there was never a step on which a stay
  // was due.
  EXPECT_EQ(horse->stays, 0);
  w2->setLayer(triggers);
  w.frames(1);
  EXPECT_EQ(horse->enters, 2);
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesStepsContactsAndBodies) {
  w.loadScene(R"([
    {"name": "Zone", "components": [{"type": "BoxShape", "size": [4, 4, 4], "isTrigger": true},
                                    {"type": "Recorder"}]},
    {"name": "Ball", "position": [20, 10, 0], "components": [{"type": "BallShape"}, {"type": "RigidBody"}]}])");
  Recorder* zone = rec("Zone");
  SceneObject* ball = w.obj("Ball");
  w.frames(2);
  float y = ball->position().y;
  std::uint64_t before = steps();
  w.engine->clock().setTimeScale(0);
  w.obj("Zone")->setPosition({20, 10, 0});  // moved onto the ball while frozen
  w.run(1.0f);
  // A full second of frames adds no step, and the zone that was moved onto the ball reports
  // nothing yet.
  EXPECT_EQ(steps(), before);
  EXPECT_EQ(zone->enters, 0);
  EXPECT_EQ(ball->position().y, y);
  w.engine->clock().setTimeScale(1);
  w.frames(3);
  // Exactly one step per frame again: the frozen second is not caught up. The enter that was held
  // back arrives now.
  EXPECT_EQ(steps(), before + 3);
  EXPECT_EQ(zone->enters, 1);
  EXPECT_LT(ball->position().y, y);
}

TEST_F(PhysicsTest, BodiesFallUnderGravityAndComeToRestOnTheGround) {
  // The rest height is the ground top at 0.5 plus the distance from the object's origin to its
  // lowest point. The ball gives 0.5 + 0.5 = 1.0 and the capsule of height 2 gives 0.5 + 1 = 1.5.
  // The box raised by its center has its origin at its underside, so it rests at 0.5.
  struct Case {
    const char* shape;
    float restY;  // ground top is at 0.5
  };
  const Case cases[] = {
      {R"({"type": "BallShape", "radius": 0.5})", 1.0f},
      {R"({"type": "CapsuleShape", "radius": 0.3, "height": 2})", 1.5f},
      {R"({"type": "BoxShape", "size": [1, 1, 1]})", 1.0f},
      {R"({"type": "BoxShape", "size": [1, 1, 1], "center": [0, 0.5, 0]})", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    TestWorld world{registerRecorder, oneStepPerFrame()};
    world.loadScene(std::string(R"([
      {"name": "Ground", "components": [{"type": "BoxShape", "size": [40, 1, 40]}, {"type": "Recorder"}]},
      {"name": "Body", "position": [0, 6, 0], "components": [)") +
                    c.shape + R"(, {"type": "RigidBody", "mass": 2}, {"type": "Recorder"}]}])");
    SceneObject* body = world.obj("Body");
    world.run(0.5f);  // free fall: about 1.3 m in half a second
    // The elapsed time is read from the clock instead of assumed. At t = 0.5 the drop is 0.5 *
    // 9.81 * 0.25, about 1.23.
    float t = static_cast<float>(world.now());
    EXPECT_NEAR(body->position().y, 6.0f - 0.5f * 9.81f * t * t, 0.1f);
    world.run(3.0f);
    EXPECT_NEAR(body->position().y, c.restY, 0.01f);
    // The tolerance leaves room for one step of gravity, 9.81 * 0.02 or about 0.2, which a resting
    // body may carry.
    EXPECT_NEAR(body->component<RigidBody>()->velocity().y, 0.0f, 0.25f);
    world.run(1.0f);
    EXPECT_NEAR(body->position().y, c.restY, 0.01f);
    // One touching episode, heard on both sides; the ground's side names the body.
    Recorder* br = body->component<Recorder>();
    Recorder* gr = world.comp<Recorder>("Ground");
    EXPECT_EQ(br->collisions, 1);
    EXPECT_EQ(gr->collisions, 1);
    EXPECT_EQ(br->lastContact.object.get(), world.obj("Ground"));
    EXPECT_EQ(gr->lastContact.object.get(), body);
    EXPECT_GT(br->lastContact.normal.y, 0.9f);  // from the ground towards the body
    EXPECT_LT(gr->lastContact.normal.y, -0.9f);
    // Positive although the body falls, so it is the ground's velocity as seen from the body. A
    // drop of 5 gives the square root of 2 * 9.81 * 5, about 9.9.
    EXPECT_GT(br->lastContact.relativeVelocity.y, 5.0f);  // hit at about 10 m/s
  }
}

TEST_F(PhysicsTest, BodiesStackOnEachOtherWithoutSinkingOrFlyingApart) {
  w.loadScene(R"([
    {"name": "Ground", "components": [{"type": "BoxShape", "size": [40, 1, 40]}]},
    {"name": "Low", "position": [0, 1.5, 0], "components": [{"type": "BallShape"}, {"type": "RigidBody", "mass": 3}]},
    {"name": "High", "position": [0.1, 3, 0], "components": [{"type": "BoxShape"}, {"type": "RigidBody"}]}])");
  // Long enough for both to land: the upper one falls about 1 m, which takes about 0.45 s. The
  // same heights are checked again 3 s later to catch slow sinking or drifting.
  w.run(0.6f);
  EXPECT_NEAR(w.obj("Low")->position().y, 1.0f, 0.05f);
  // Ground top 0.5, plus the ball's diameter of 1, plus half the box, makes 2.0.
  EXPECT_NEAR(w.obj("High")->position().y, 2.0f, 0.05f);
  w.run(3.0f);
  EXPECT_NEAR(w.obj("Low")->position().y, 1.0f, 0.05f);
  EXPECT_NEAR(w.obj("High")->position().y, 2.0f, 0.05f);
  EXPECT_LT(w.comp<RigidBody>("High")->velocity().magnitude(), 0.3f);
}

TEST_F(PhysicsTest, ContactStartsOncePerEpisodeAndNeedsABody) {
  w.loadScene(R"([
    {"name": "Ground", "components": [{"type": "BoxShape", "size": [40, 1, 40]}, {"type": "Recorder"}]},
    {"name": "Crate", "position": [5, 0.9, 0], "components": [{"type": "BoxShape"}]},
    {"name": "Ball", "position": [0, 1, 0], "components": [{"type": "BallShape"}, {"type": "RigidBody"},
                                                           {"type": "Recorder"}]}])");
  Recorder* ball = rec("Ball");
  Recorder* ground = rec("Ground");
  w.run(1.0f);
  EXPECT_EQ(ball->collisions, 1);
  // Sliding along the ground keeps the same episode.
  w.obj("Ball")->component<RigidBody>()->setVelocity({1, 0, 0});
  // The episode lasts as long as the two keep touching, however far the contact point travels, so
  // the count must stay at 1.
  w.run(1.0f);
  EXPECT_EQ(ball->collisions, 1);
  EXPECT_GT(w.obj("Ball")->position().x, 0.5f);
  // Lifted and dropped again: a new episode.
  w.obj("Ball")->setPosition({-5, 3, 0});
  // Falls 2 m, about 0.64 s, and lands well away from the crate at x = 5.
  w.run(2.0f);
  EXPECT_EQ(ball->collisions, 2);
  // The crate sinks into the ground but has no body: solid pairs without one are silent.
  EXPECT_EQ(ground->collisions, 2);
}

TEST_F(PhysicsTest, PushModesScaleByMassAndTime) {
  // Impulse divides by mass: 10 / 2 = 5. SpeedChange ignores mass: 10. The other two wait for the
  // step and scale with its length: Continuous gives 10 / 2 * 0.02 = 0.1 and Acceleration 10 *
  // 0.02 = 0.2.
  struct Case {
    Push mode;
    float atOnce;      // velocity before any step
    float afterStep;   // after one 0.02 s step
  };
  // A 10 N push on a 2 kg body.
  const Case cases[] = {{Push::Impulse, 5.0f, 5.0f},
                        {Push::SpeedChange, 10.0f, 10.0f},
                        {Push::Continuous, 0.0f, 0.1f},
                        {Push::Acceleration, 0.0f, 0.2f}};
  // Gravity is off so that the pushes alone change the velocity.
  w.loadScene(R"([{"name": "Body", "components": [{"type": "BallShape"},
                   {"type": "RigidBody", "mass": 2, "falls": false}]}])");
  RigidBody* rb = w.comp<RigidBody>("Body");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    rb->setVelocity({});
    rb->push({10, 0, 0}, c.mode);
    EXPECT_NEAR(rb->velocity().x, c.atOnce, 1e-5f);
    float x = w.obj("Body")->position().x;
    w.frames(1);
    EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f);
    // The step moves the body by its new velocity, not the old one: after the impulse that is 5 *
    // 0.02 = 0.1.
    EXPECT_NEAR(w.obj("Body")->position().x - x, c.afterStep * 0.02f, 1e-5f);
    w.frames(1);  // a continuous force is spent by the step it was owed to
    EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f);
  }
  // Bad data never reaches the integrator.
  rb->setVelocity({});
  rb->push({NAN, 0, 0}, Push::Impulse);
  // Mass divides the force in this mode, so zero is the value that could turn velocity and
  // position into infinities.
  rb->mass = 0;
  rb->push({1, 0, 0}, Push::Continuous);
  w.frames(1);
  EXPECT_TRUE(rb->velocity().isFinite());
  EXPECT_TRUE(w.obj("Body")->position().isFinite());
}

TEST_F(PhysicsTest, RaycastReturnsTheNearestHitThroughMasksAndTriggers) {
  w.loadScene(R"([
    {"name": "Mist", "position": [3, 0, 0], "components": [{"type": "BoxShape", "isTrigger": true}]},
    {"name": "Near", "layer": "Water", "position": [5, 0, 0], "components": [{"type": "BoxShape"}]},
    {"name": "Far", "position": [15, 0, 0], "components": [{"type": "BallShape", "radius": 1}]},
    {"name": "Mid", "position": [10, 0, 0], "rotation": [0, 45, 0],
     "components": [{"type": "BoxShape", "size": [2, 2, 2]}]},
    {"name": "Pole", "position": [20, 0, 0], "components": [{"type": "CapsuleShape", "radius": 0.5}]}])");
  // Decoys off the ray, enough that the grid walk is used rather than a straight pass.
  for (int i = 0; i < 200; ++i) {
    SceneObject* d = w.engine->createObject("Decoy");
    // The decoys fill x from -10 to 29 in five rows at z = 6 to 10, so none comes near a ray along
    // the x axis.
    d->setPosition({static_cast<float>(i % 40) - 10.0f, 0, 6.0f + static_cast<float>(i / 40)});
    d->addComponent<BallShape>();
  }
  const unsigned noWater = kAllLayers & ~layerBit(layerIndex("Water"));
  struct Case {
    const char* what;
    unsigned mask;
    bool triggers;
    float maxDistance;
    const char* hit;  // nullptr: no hit
    float distance;
  };
  // An unlimited ray is a valid request and must still give a finite distance of 4.5.
  const float inf = std::numeric_limits<float>::infinity();
  // Distances run from the origin to the near face: Near is 5 - 0.5 = 4.5 and Mist 3 - 0.5 = 2.5.
  // Mid is turned by 45 degrees, so a vertical edge faces the ray, the square root of 2 before its
  // center.
  const Case cases[] = {
      {"nearest", kAllLayers, false, inf, "Near", 4.5f},
      {"triggers when asked", kAllLayers, true, 100, "Mist", 2.5f},
      {"masked layer skipped", noWater, false, 100, "Mid", 10.0f - std::sqrt(2.0f)},  // rotated box corner
      {"just reaches", kAllLayers, false, 4.5f, "Near", 4.5f},
      {"too short", kAllLayers, false, 4.4f, nullptr, 0},
      {"nothing on the mask", 0u, true, inf, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayHit hit;
    // The direction has length 2 on purpose. Distances must still come back in world units, 4.5
    // for Near and not 2.25.
    bool got = physics().castRay({0, 0, 0}, {2, 0, 0}, c.maxDistance, hit, c.mask, c.triggers);
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) {
      EXPECT_FALSE(hit.collider);
      continue;
    }
    EXPECT_EQ(hit.object->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
    // On the edge of the turned box the normal belongs to one of the two faces, with x about
    // -0.707. That is 0.293 away from -1, so this case gets a tolerance of 0.3.
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f * (std::string(c.hit) == "Mid" ? 300 : 1));
  }
  // Spheres and capsules from other sides.
  RayHit hit;
  ASSERT_TRUE(physics().castRay({15, 10, 0}, {0, -1, 0}, 100, hit));
  EXPECT_EQ(hit.object->name(), "Far");
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  ASSERT_TRUE(physics().castRay({20, 10, 0}, {0, -1, 0}, 100, hit));
  EXPECT_EQ(hit.object->name(), "Pole");
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // A ray that starts inside a collider passes out of it.
  ASSERT_TRUE(physics().castRay({5, 0, 0}, {1, 0, 0}, 100, hit));
  EXPECT_EQ(hit.object->name(), "Mid");
}

TEST_F(PhysicsTest, DegenerateRaysAndSpheresHitNothing) {
  w.loadScene(R"([{"name": "Box", "components": [{"type": "BoxShape", "size": [10, 10, 10]}]}])");
  // Zero, not a number, infinite, and so short that its squared length underflows to zero in a
  // float: none of these can be normalised.
  const Vec3 dirs[] = {{0, 0, 0}, {NAN, 0, 1}, {INFINITY, 0, 0}, {1e-30f, 0, 0}};
  for (const Vec3& d : dirs) {
    RayHit hit;
    // A stale value, to show that a miss resets the result instead of leaving what an earlier ray
    // wrote.
    hit.distance = 7;
    EXPECT_FALSE(physics().castRay({0, 20, 0}, d, 100, hit));
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_TRUE(hit.point.isFinite() && hit.normal.isFinite());
  }
  RayHit hit;
  // With a valid length this ray would hit the top of the box 15 below, so the miss can only come
  // from the bad argument.
  EXPECT_FALSE(physics().castRay({0, 20, 0}, {0, -1, 0}, -1, hit));
  EXPECT_FALSE(physics().castRay({0, 20, 0}, {0, -1, 0}, NAN, hit));
  EXPECT_FALSE(physics().castRay({NAN, 20, 0}, {0, -1, 0}, 100, hit));
  EXPECT_TRUE(physics().overlapBall({0, 0, 0}, NAN).empty());
  EXPECT_TRUE(physics().overlapBall({0, 0, 0}, -1).empty());
  // Radius zero is allowed and acts as a point test; the point lies inside the box.
  EXPECT_EQ(physics().overlapBall({0, 0, 0}, 0).size(), 1u);
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchingCollidersInJoiningOrder) {
  w.loadScene(R"([
    {"name": "A", "position": [3, 0, 0], "components": [{"type": "BallShape", "radius": 1}]},
    {"name": "Zone", "position": [-2.5, 0, 0], "components": [{"type": "BoxShape", "isTrigger": true}]},
    {"name": "Corner", "position": [2.5, 2.5, 0], "rotation": [0, 0, 45],
     "components": [{"type": "BoxShape", "size": [1, 1, 1]}]},
    {"name": "Out", "position": [0, 0, 5], "components": [{"type": "BallShape", "radius": 1}]},
    {"name": "W", "layer": "Water", "position": [0, -2, 0], "components": [{"type": "CapsuleShape", "direction": 0}]}])");
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->object().name());
    return out;
  };
  // The corner box's AABB reaches the sphere, its oriented shape does not.
  EXPECT_EQ(names(physics().overlapBall({0, 0, 0}, 2.1f)), (std::vector<std::string>{"A", "Zone", "W"}));
  // The mask takes out W and the false takes out the trigger Zone, which leaves A. The order in
  // both results is that of the scene.
  EXPECT_EQ(names(physics().overlapBall({0, 0, 0}, 2.1f, ~layerBit(layerIndex("Water")), false)),
            (std::vector<std::string>{"A"}));
}

TEST_F(PhysicsTest, OrientedBoxTriggerIgnoresWhatOnlyItsBoundsReach) {
  w.loadScene(R"([
    {"name": "Zone", "rotation": [0, 45, 0], "components": [{"type": "BoxShape", "size": [4, 2, 4], "isTrigger": true},
                                                            {"type": "Recorder"}]},
    {"name": "Mover", "position": [2.2, 0, 2.2], "components": [{"type": "BallShape", "radius": 0.3}]}])");
  Recorder* zone = rec("Zone");
  w.frames(2);
  // The ball's center is 3.11 from the middle, straight out from a face that lies at 2, so with
  // radius 0.3 it stays clear. The bounds, however, reach 2.83 on both x and z.
  EXPECT_EQ(zone->enters, 0);  // inside the rotated box's bounds, outside the box
  w.obj("Mover")->setPosition({2.4f, 0, 0});
  w.frames(1);
  EXPECT_EQ(zone->enters, 1);  // along the diagonal the box reaches 2.83
}

// Many overlapping spheres of mixed sizes (some too big for the grid): every pair the
// broad phase hands on or drops must agree with the plain geometry.
TEST_F(PhysicsTest, BroadPhaseFindsExactlyTheOverlappingPairs) {
  // A fixed seed, so a failing ball or ray index points to the same layout on the next run.
  Random rng(11);
  struct Ball {
    Vec3 p;
    float r;
    Recorder* rec;
  };
  std::vector<Ball> balls;
  w.loadScene("[]");
  for (int i = 0; i < 400; ++i) {
    SceneObject* o = w.engine->createObject("B" + std::to_string(i));
    Vec3 p{rng.range(-30.0f, 30.0f), rng.range(-5.0f, 5.0f), rng.range(-30.0f, 30.0f)};
    // Every fiftieth ball is a large one, eight in all; the rest are small enough to crowd the
    // grid.
    float r = i % 50 == 0 ? rng.range(10.0f, 20.0f) : rng.range(0.2f, 3.0f);
    o->setPosition(p);
    auto* s = o->addComponent<BallShape>();
    // Set before the first step has read the shape, so no reshaped() call follows. Tests that
    // resize a collider already in use do call it.
    s->radius = r;
    s->isTrigger = true;
    balls.push_back({p, r, o->addComponent<Recorder>()});
  }
  w.frames(1);
  long expectedPairs = 0, heard = 0;
  for (std::size_t i = 0; i < balls.size(); ++i) {
    int expected = 0;
    // Touching exactly counts as overlapping. Each pair is met twice, once from either ball, which
    // matches both recorders hearing an enter and is why the contact count below is half the sum.
    for (std::size_t j = 0; j < balls.size(); ++j)
      if (i != j && distance(balls[i].p, balls[j].p) <= balls[i].r + balls[j].r) ++expected;
    EXPECT_EQ(balls[i].rec->enters, expected) << "ball " << i;
    expectedPairs += expected;
    heard += balls[i].rec->enters;
  }
  EXPECT_EQ(heard, expectedPairs);
  EXPECT_EQ(physics().contactCount(), static_cast<std::size_t>(expectedPairs / 2));

  // Rays through the same crowd agree with a plain pass over every ball.
  for (int k = 0; k < 200; ++k) {
    Vec3 o{rng.range(-40.0f, 40.0f), rng.range(-8.0f, 8.0f), rng.range(-40.0f, 40.0f)};
    Vec3 d = Vec3{rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f)}.normalized();
    // Stands for "no hit"; the comparison with 1e29 below tells it from any real distance in this
    // scene.
    float best = 1e30f;
    for (const Ball& b : balls) {
      // Solves for where the ray meets the sphere and takes the nearer root. For a ball of radius
      // 1 centered 5 ahead, bb = -5 and c = 24, so the hit is at 5 - 1 = 4.
      Vec3 m = o - b.p;
      float bb = dot(m, d), c = dot(m, m) - b.r * b.r;
      // Skips balls the ray starts inside, since castRay passes out of those, then balls behind
      // the start and balls the line misses.
      if (c <= 0 || bb > 0 || bb * bb - c < 0) continue;
      best = std::min(best, -bb - std::sqrt(bb * bb - c));
    }
    RayHit hit;
    bool got = physics().castRay(o, d, 1000, hit, kAllLayers, true);
    ASSERT_EQ(got, best < 1e29f) << "ray " << k;
    if (got) {
      EXPECT_NEAR(hit.distance, best, 1e-3f) << "ray " << k;
    }
  }
}

// Colliders without a body are kept between steps; whatever code does to one (or to an
// object above it) shows at the next step, with the same enters, leaves and contacts.
TEST_F(PhysicsTest, CodeThatChangesAColliderWithoutABodyIsSeenByTheNextStep) {
  constexpr const char* kScene = R"([
    {"name": "Zone", "components": [{"type": "BoxShape", "size": [4, 4, 4], "isTrigger": true},
                                    {"type": "Recorder"}]},
    {"name": "Cart", "position": [0, 0, -20],
     "components": [{"type": "BallShape", "radius": 0.5}, {"type": "RigidBody", "scripted": true},
                    {"type": "Recorder"}]},
    {"name": "Far", "position": [0, 0, 20]},
    {"name": "Holder", "position": [30, 0, 0], "children": [
      {"name": "Post", "components": [{"type": "BoxShape"}, {"type": "Recorder"}]}]}])";
  struct Case {
    const char* what;
    // Both must work on any world passed in, as each case builds its own. Where the leave is
    // heard, "in" is used a second time after "out", so it has to work from there too.
    std::function<void(TestWorld&)> in, out;  // brings the post to the zone and the cart, then away
    bool leaveHeard;                           // false: the contact ends silently
  };
  // Looked up by name because the path "Holder/Post" stops being valid once a case gives the post
  // another parent.
  auto post = [](TestWorld& w) { return w.engine->findActive("Post"); };
  const Case cases[] = {
      {"moved", [&](TestWorld& w) { post(w)->setPosition({0, 0, 0}); },
       [&](TestWorld& w) { post(w)->setPosition({30, 0, 0}); }, true},
      {"its parent moved, twice between steps",
       [](TestWorld& w) {
         // Only the last place counts at the next step: the holder stops at 15, still far off, and
         // then at the origin.
         w.obj("Holder")->setPosition({15, 0, 0});
         w.obj("Holder")->setPosition({0, 0, 0});
       },
       [](TestWorld& w) { w.obj("Holder")->setPosition({30, 0, 0}); }, true},
      {"re-parented keeping its local place",
       [&](TestWorld& w) { post(w)->setParent(nullptr, Keep::Local); },
       [&](TestWorld& w) { post(w)->setParent(w.obj("Far"), Keep::Local); }, true},
      {"reshaped", [&](TestWorld& w) {
         // The post stays at x = 30 but now spans -1 to 61, which reaches into the zone. The field
         // is written directly, so reshaped() has to follow to make the change known.
         post(w)->component<BoxShape>()->size = {62, 1, 62};
         post(w)->component<BoxShape>()->reshaped();
       },
       [&](TestWorld& w) {
         post(w)->component<BoxShape>()->size = {1, 1, 1};
         post(w)->component<BoxShape>()->reshaped();
       },
       true},
      {"disabled", [&](TestWorld& w) { post(w)->setPosition({0, 0, 0}); },
       [&](TestWorld& w) { post(w)->component<BoxShape>()->setEnabled(false); }, false},
      {"deactivated with its parent", [&](TestWorld& w) { post(w)->setPosition({0, 0, 0}); },
       [](TestWorld& w) { w.obj("Holder")->setActive(false); }, false},
      {"destroyed", [&](TestWorld& w) { post(w)->setPosition({0, 0, 0}); },
       [&](TestWorld& w) { w.engine->destroy(post(w)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld world{registerRecorder, oneStepPerFrame()};
    world.loadScene(kScene);
    world.frames(2);  // the post has been read where it stands
    Recorder* zone = world.comp<Recorder>("Zone");
    Recorder* cart = world.comp<Recorder>("Cart");
    Physics& physics = world.engine->module<Physics>();
    ASSERT_EQ(physics.contactCount(), 0u);
    c.in(world);
    // With radius 0.5 the cart reaches z = -0.4, just past the post's face at -0.5. It carries a
    // scripted body, without which this solid pair would be silent.
    world.obj("Cart")->setPosition({0, 0, -0.9f});  // inside the zone, touching the post's face
    world.frames(1);
    EXPECT_EQ(zone->enters, 2);  // the cart and the post
    EXPECT_EQ(cart->collisions, 1);
    // Zone with cart, zone with post, and cart with post.
    EXPECT_EQ(physics.contactCount(), 3u);
    world.frames(1);
    EXPECT_EQ(zone->stays, 2);
    c.out(world);
    world.frames(1);
    // Moving, re-parenting or reshaping leaves the post in the world, so its exit is heard.
    // Disabling, deactivating or destroying it ends the contact without one.
    EXPECT_EQ(zone->exits, c.leaveHeard ? 1 : 0);
    EXPECT_EQ(physics.contactCount(), 1u);  // the cart, still in the zone
    // Two stays from the step before plus the cart's; the post adds none on the step it leaves.
    EXPECT_EQ(zone->stays, 3);
    // In the silent cases the post is switched off or destroyed, so "in" could not bring it back.
    if (!c.leaveHeard) continue;
    c.in(world);
    world.frames(1);
    EXPECT_EQ(zone->enters, 3);
    EXPECT_EQ(cart->collisions, 2);  // a new touching episode
  }
}

// A trigger kept between steps against a body that comes and goes above another kept
// collider: the collider rides with the body once it has one and is kept again after.
TEST_F(PhysicsTest, ABodyAddedAboveAColliderTakesItAlongAndLeavesItBehindWhenRemoved) {
  w.loadScene(R"([
    {"name": "Zone", "components": [{"type": "BoxShape", "size": [4, 4, 4], "isTrigger": true},
                                    {"type": "Recorder"}]},
    {"name": "Crate", "position": [0, 6, 0], "children": [
      {"name": "Lid", "components": [{"type": "BoxShape"}]}]}])");
  Recorder* zone = rec("Zone");
  w.frames(2);
  // The body sits on the parent while the collider is on the child, so the lid has to travel with
  // a body that is not its own.
  auto* body = w.obj("Crate")->addComponent<RigidBody>();  // falls under gravity
  // 1.2 s of falling takes the crate from 6 to about -1. The lid is then inside the zone, which
  // ends at -2, so there is an enter and no exit yet.
  w.frames(60);
  EXPECT_EQ(zone->enters, 1);
  EXPECT_LT(w.obj("Crate/Lid")->position().y, 2.5f);
  w.engine->destroy(body);
  // The resting place is read only after this frame, so that the comparison starts with the body
  // already removed.
  w.frames(1);
  const Vec3 rest = w.obj("Crate/Lid")->position();
  w.frames(20);
  EXPECT_EQ(w.obj("Crate/Lid")->position().y, rest.y);  // no body: stays put
  EXPECT_EQ(zone->exits, 0);
  w.obj("Crate")->setPosition({0, 20, 0});
  w.frames(1);
  // Moving the parent by code still carries the lid out, and the contact begun under the body ends
  // with a normal exit.
  EXPECT_EQ(zone->exits, 1);
}

// Kept triggers churned by code every frame against a brute-force count of the pairs that
// overlap: every enter and leave heard, none missed, none left over.
TEST_F(PhysicsTest, ChurnedCollidersWithoutBodiesMatchABruteForceCountEveryStep) {
  // Holds what a ball believes it touches. A repeated enter fails the insert and a leave without
  // an enter fails the erase, so wrong events show at once, not just in the final comparison.
  struct Tracker : Component {
    std::set<const SceneObject*> touching;
    void onZoneEnter(Collider& o) override { EXPECT_TRUE(touching.insert(&o.object()).second); }
    void onZoneLeave(Collider& o) override { EXPECT_EQ(touching.erase(&o.object()), 1u); }
  };
  TestWorld world{[](TypeRegistry& r) { r.add<Tracker>("Tracker"); }, oneStepPerFrame()};
  world.loadScene("[]");
  Engine& e = *world.engine;
  Physics& physics = e.module<Physics>();
  const int hidden = layerIndex("Water");
  // Objects on layer 0 and on the hidden layer ignore each other from here on; switching a ball's
  // layer later makes contacts come and go.
  physics.ignoreLayers(hidden, 0);
  Random rng(17);
  std::vector<SceneObject*> holders;
  for (int i = 0; i < 6; ++i) {
    holders.push_back(e.createObject("H" + std::to_string(i)));
    holders.back()->setPosition({rng.range(-10.0f, 10.0f), 0, rng.range(-10.0f, 10.0f)});
  }
  struct Ball {
    SceneObject* o;
    BallShape* shape;
    Tracker* tracker;
  };
  std::vector<Ball> balls;
  for (int i = 0; i < 120; ++i) {
    // Two balls in three start under a holder and the others at the root, so moving a holder
    // shifts several colliders that were not touched directly.
    SceneObject* o = e.createObject("B" + std::to_string(i), i % 3 ? holders[i % 6] : nullptr);
    o->setLocalPosition({rng.range(-15.0f, 15.0f), rng.range(-2.0f, 2.0f), rng.range(-15.0f, 15.0f)});
    auto* s = o->addComponent<BallShape>();
    s->radius = rng.range(0.3f, 2.5f);
    // Every fourth ball is solid. Two solid balls without bodies must never report each other,
    // which the expected set below takes into account.
    s->isTrigger = i % 4 != 0;
    balls.push_back({o, s, o->addComponent<Tracker>()});
  }
  auto inWorld = [](const Ball& b) { return b.shape->inWorld(); };
  // Clears both directions, b from the others' sets and b's own, because no leave event will do
  // it.
  auto silence = [&](const Ball& b) {  // leaving the world ends its contacts without a word
    for (const Ball& x : balls) x.tracker->touching.erase(b.o);
    b.tracker->touching.clear();
  };
  for (int frame = 0; frame < 150; ++frame) {
    for (int k = 0; k < 12; ++k) {
      // The upper bound of rng.range must be exclusive for integers, as the result is used
      // directly as an index.
      Ball& b = balls[static_cast<std::size_t>(rng.range(0, static_cast<int>(balls.size())))];
      switch (rng.range(0, 7)) {
        case 0: b.o->setLocalPosition({rng.range(-15.0f, 15.0f), 0, rng.range(-15.0f, 15.0f)}); break;
        case 1: holders[static_cast<std::size_t>(rng.range(0, 6))]->translate({rng.range(-3.0f, 3.0f), 0, 0}); break;
        case 2: b.o->setParent(holders[static_cast<std::size_t>(rng.range(0, 6))], Keep::Local); break;
        case 3:
          // Done before the switch, while the ball is still in the world. If it is disabled and
          // enabled again within one frame, the next step reports fresh enters, which would fail
          // the insert on stale entries.
          if (inWorld(b)) silence(b);
          b.shape->setEnabled(!b.shape->enabled());
          break;
        // No silencing here: the ball stays in the world, so contacts that the new layer rules out
        // end with a leave event.
        case 4: b.o->setLayer(b.o->layer() == hidden ? 0 : hidden); break;
        case 5:
          b.shape->radius = rng.range(0.3f, 2.5f);
          b.shape->reshaped();
          break;
        // Draw 6 lands here. Turning a holder swings its balls round it, changing their world
        // positions but not their local ones.
        default: holders[static_cast<std::size_t>(rng.range(0, 6))]->rotate({0, rng.range(-30.0f, 30.0f), 0}); break;
      }
    }
    // All twelve edits are seen by one step, however many of them hit the same ball or its holder.
    world.frames(1);
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < balls.size(); ++i) {
      const Ball& a = balls[i];
      std::set<const SceneObject*> expected;
      for (std::size_t j = 0; j < balls.size(); ++j) {
        const Ball& b = balls[j];
        // A pair counts only if both are in the world, at least one is a trigger and their layers
        // collide.
        if (i == j || !inWorld(a) || !inWorld(b) || !(a.shape->isTrigger || b.shape->isTrigger) ||
            !physics.layersCollide(a.o->layer(), b.o->layer()))
          continue;
        // World positions with the plain radii are enough, as nothing in this test is scaled.
        if (distance(a.o->position(), b.o->position()) <= a.shape->radius + b.shape->radius) expected.insert(b.o);
      }
      pairs += expected.size();
      ASSERT_EQ(a.tracker->touching, expected) << "ball " << i << " after frame " << frame;
    }
    // Each pair was added from both balls, hence the half. This also shows that no ended contact
    // lingers inside the module, which the trackers alone could not see.
    ASSERT_EQ(physics.contactCount(), pairs / 2) << "after frame " << frame;
  }
}

}  // namespace
