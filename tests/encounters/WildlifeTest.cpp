/*
 * Puts animals, villagers, random costumes and crowd animation into small simulated worlds and
 * checks what they do over time. A test writes its scene as JSON, may move or destroy objects by
 * hand, then steps the world by frames or seconds and reads back nav destinations, clip states and
 * the components' own counters. Overlaps and delayed calls take effect as the world is stepped, so
 * the order of moving, stepping and checking matters. Random choices are checked by range, by the
 * set of possible results, or by replaying the seed.
 */
#include <gtest/gtest.h>

#include "encounters/Eagle.h"
#include "encounters/EncounterTypes.h"
#include "encounters/Geyik.h"
#include "encounters/Halk.h"
#include "encounters/PlayAnimationAllObjects.h"
#include "encounters/RandomSkin.h"
#include "kit/KitWorld.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/kit/HealthController.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/render/Renderer.h"

using namespace kalkan;
using kalkan::test::KitWorld;
using kalkan::test::TestWorld;

namespace {

struct Wild : KitWorld {
  Wild() : KitWorld(registerEncounterTypes) { content->addMaterials({"Skin0", "Skin1", "Skin2", "Helm0", "Helm1"}); }

  // A deer at a position with both sensors; `sag`/`sol` set on the "Sag" sensor.
  static std::string deer(const std::string& pos, bool sag, bool sol) {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    // Sol sits 50 units behind the deer with a radius of 1, so a hero beside the deer touches only
    // the Sag ball of radius 3, and the two flags on Sag alone decide which flights start.
    return R"({"name": "Deer", "position": )" + pos + R"(, "components": [
        {"type": "Geyik"},
        {"type": "NavAgent", "speed": 3, "stoppingDistance": 0.5},
        {"type": "ClipPlayer", "clips": [{"name": "Idle", "repeat": "Loop", "default": true},
                                        {"name": "Run", "repeat": "Loop"}, {"name": "Dead"}]},
        {"type": "HealthController", "maxHealth": 20,
         "onDead": [{"call": "Deer#Geyik.Dead"}]},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.5}],
      "children": [
        {"name": "Sag", "components": [{"type": "BallShape", "radius": 3, "isTrigger": true},
                                       {"type": "ColDetect", "sag": )" + flag(sag) + R"(, "sol": )" + flag(sol) + R"(}]},
        {"name": "Sol", "position": [0, 0, -50], "components": [{"type": "BallShape", "radius": 1, "isTrigger": true},
                                       {"type": "ColDetect", "sol": true}]}]})";
  }
  // Both accessors dereference the lookup without a null check, so use them only while the deer
  // still has the component; once it may be gone, go through comp or obj.
  Geyik& geyik() { return *comp<Geyik>("Deer"); }
  NavAgent& deerAgent() { return *comp<NavAgent>("Deer"); }
};

}  // namespace

// From (10, 0, 10), sag adds 8 to x and z and gives (18, 0, 18), while sol adds 8 to x and takes 8
// from z and gives (18, 0, 2).
TEST(Deer, TheHeroInASensorSendsItEightUnitsAlongTheWorldAxes) {
  struct Case {
    bool sag, sol;
    Vec3 expected;
  };
  // Both flags: left first, then right; the right-hand destination is set last and wins.
  for (const Case& c : {Case{true, false, {18, 0, 18}}, Case{false, true, {18, 0, 2}}, Case{true, true, {18, 0, 18}}}) {
    SCOPED_TRACE(std::string("sag ") + (c.sag ? "1" : "0") + " sol " + (c.sol ? "1" : "0"));
    Wild w;
    w.loadScene("[" + KitWorld::floor() + ", " + Wild::deer("[10, 0, 10]", c.sag, c.sol) + ", " +
                KitWorld::hero("[-30, 0, -30]") + "]");
    // In the deer's own frame this turn would make the offset (8, 0, 8) into (8, 0, -8), which is
    // the other case's answer, so a mix-up of frames would fail.
    w.obj("Deer")->setRotation(Quat::euler(0, 90, 0));  // its own frame does not matter
    w.frames(2);
    EXPECT_TRUE(w.comp<ClipPlayer>("Deer")->isPlaying("Idle"));
    w.obj("Hero")->setPosition({10, 0, 11});
    w.frames(1);
    EXPECT_NEAR(distance(w.deerAgent().destination(), c.expected), 0.0f, 1e-3f);
    EXPECT_TRUE(w.comp<ClipPlayer>("Deer")->isPlaying("Run"));
    // With both flags one entry counts two flights, which shows that the left one was started too
    // before the right one replaced it.
    EXPECT_EQ(w.geyik().flights(), c.sag && c.sol ? 2 : 1);
  }
}

TEST(Deer, AStrangerInTheSensorOnlyRefreshesAndAStayingHeroAddsRefreshesEveryStep) {
  Wild w;
  w.loadScene("[" + KitWorld::floor() + ", " + Wild::deer("[10, 0, 10]", true, false) + R"(,
      {"name": "Rock", "position": [-30, 0, 0], "components": [{"type": "BallShape", "radius": 0.5}]}, )" +
              KitWorld::hero("[-30, 0, -30]") + "]");
  w.obj("Rock")->setPosition({10, 0, 12});
  w.frames(3);
  EXPECT_EQ(w.geyik().flights(), 0);
  EXPECT_FALSE(w.geyik().isScheduled("Yenile"));
  // The hero stays: a flight (and its 22 refreshes) on the entry and on every step after.
  w.obj("Hero")->setPosition({10, 0, 11});
  w.frames(5);
  // A hero who stays starts a flight on each step, so five frames give about five; the bound of 4
  // leaves room for one frame without.
  EXPECT_GE(w.geyik().flights(), 4);
  EXPECT_TRUE(w.geyik().isScheduled("Yenile"));
}

// Follows the death in order: the sensors and the NavAgent are gone after one frame, the capsule
// between about 0.37 and 0.47 s, and the other components checked by about 2.1 s, while the object
// stays as a body.
TEST(Deer, DiesOnceLosesItsCapsuleThenKeepsOnlyItsBody) {
  Wild w;
  w.loadScene("[" + KitWorld::floor() + ", " + Wild::deer("[10, 0, 10]", true, false) + ", " +
              KitWorld::hero("[-30, 0, -30]") + "]");
  w.frames(2);
  w.geyik().HitedRun();
  Vec3 bolt = w.deerAgent().destination();
  EXPECT_LE(std::fabs(bolt.x - 10), 25.0f + 1e-3f);
  EXPECT_LE(std::fabs(bolt.z - 10), 45.0f + 1e-3f);

  // The flag is read on the next line with no frame in between, so the whole chain from damage
  // through onDead to Dead has to run inside this call.
  w.comp<HealthController>("Deer")->damage(100);  // its onDead calls Dead
  EXPECT_TRUE(w.geyik().die);
  EXPECT_TRUE(w.comp<ClipPlayer>("Deer")->isPlaying("Dead"));
  w.geyik().Dead();  // a second death does nothing
  w.geyik().Sag();
  w.geyik().HitedRun();
  EXPECT_EQ(w.geyik().flights(), 1);
  w.frames(1);
  EXPECT_FALSE(w.obj("Deer/Sag"));
  EXPECT_FALSE(w.obj("Deer/Sol"));
  EXPECT_FALSE(w.comp<NavAgent>("Deer"));
  w.run(0.35f);
  EXPECT_TRUE(w.comp<CapsuleShape>("Deer"));
  w.run(0.1f);
  EXPECT_FALSE(w.comp<CapsuleShape>("Deer"));
  w.run(1.6f);
  SceneObject* body = w.obj("Deer");
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->component<Geyik>());
  EXPECT_FALSE(body->component<HealthController>());
  EXPECT_FALSE(body->component<ClipPlayer>());
  w.run(7.0f);  // the bolt's refreshes went with the component
  EXPECT_TRUE(w.obj("Deer"));
}

TEST(Villagers, HalkTurnsBackAtEachEndAndHalk2PicksAChild) {
  Wild w;
  w.loadScene("[" + KitWorld::floor() + R"(,
      {"name": "Walker", "position": [0, 0, 0], "components": [
        {"type": "NavAgent", "speed": 4, "stoppingDistance": 0.2}, {"type": "Halk", "Hedef": [6, 3, 0]}]},
      {"name": "Spots", "children": [{"name": "A", "position": [-10, 0, 5]}, {"name": "B", "position": [-10, 0, -5]}]},
      {"name": "Wanderer", "position": [-10, 0, 0], "components": [
        {"type": "NavAgent", "speed": 4, "stoppingDistance": 0.2},
        {"type": "Halk2", "destinationTransforms": "Spots", "Speed": 0.35}]}])");
  Halk& halk = *w.comp<Halk>("Walker");
  NavAgent& a = *w.comp<NavAgent>("Walker");
  // Hedef is given at height 3, but the destination comes back at floor height, so only its x and
  // z survive.
  EXPECT_NEAR(distance(a.destination(), {6, 0, 0}), 0.0f, 1e-3f);
  w.run(9.9f);  // arrived long ago, but the first check comes at 10 s
  EXPECT_EQ(halk.turns(), 0);
  w.run(0.2f);
  EXPECT_EQ(halk.turns(), 1);
  EXPECT_NEAR(distance(a.destination(), {0, 0, 0}), 0.0f, 1e-3f);
  // The second turn comes within 5 s, not after another 10: the way back is 6 units at speed 4,
  // about 1.5 s, and later checks come sooner than the first.
  EXPECT_TRUE(w.runUntil([&] { return halk.turns() == 2; }, 5.0f));
  EXPECT_NEAR(distance(a.destination(), {6, 0, 0}), 0.0f, 1e-3f);

  Halk2& wanderer = *w.comp<Halk2>("Wanderer");
  const Vec3 d = w.comp<NavAgent>("Wanderer")->destination();
  EXPECT_TRUE(distance(d, {-10, 0, 5}) < 1e-3f || distance(d, {-10, 0, -5}) < 1e-3f);
  EXPECT_GE(wanderer.walks(), 3);
}

TEST(Villagers, Halk2WithNoDestinationsStaysPut) {
  Wild w;
  w.loadScene("[" + KitWorld::floor() + R"(, {"name": "Spots"},
      {"name": "Wanderer", "position": [3, 0, 0], "components": [
        {"type": "NavAgent"}, {"type": "Halk2", "destinationTransforms": "Spots"}]}])");
  w.run(3.0f);
  EXPECT_EQ(w.comp<Halk2>("Wanderer")->walks(), 0);
  EXPECT_NEAR(distance(w.obj("Wanderer")->position(), {3, 0, 0}), 0.0f, 1e-4f);
}

TEST(Eagle, FliesToItsDestinationTurnsTowardsItAndRemovesArrows) {
  Wild w;
  w.loadScene("[" + KitWorld::floor() + R"(,
      {"name": "Nest", "position": [0, 0, 30]}, {"name": "Cliff", "position": [30, 0, 0]},
      {"name": "Eagle", "components": [{"type": "NavAgent", "speed": 6},
        {"type": "BallShape", "radius": 1, "isTrigger": true},
        {"type": "Eagle", "Destination": "Nest"}]},
      {"name": "Idle", "position": [5, 0, 5], "components": [{"type": "NavAgent"}, {"type": "Eagle"}]},
      {"name": "Arrow", "tag": "Arrow", "position": [0, 0, -20], "components": [{"type": "BallShape", "radius": 0.1}]}])");
  NavAgent& a = *w.comp<NavAgent>("Eagle");
  w.run(0.9f);
  EXPECT_FALSE(a.pathPending() || a.hasPath());
  w.run(0.2f);
  EXPECT_NEAR(distance(a.destination(), {0, 0, 30}), 0.0f, 1e-3f);
  w.comp<Eagle>("Eagle")->ChageDestination(w.obj("Cliff"));
  EXPECT_NEAR(distance(a.destination(), {30, 0, 0}), 0.0f, 1e-3f);
  // At speed 6 the bird covers at most 18 of the 30 units, so it is still under way and the
  // direction to the Cliff is well defined. A dot product above 0.9 means it faces within about 26
  // degrees of it.
  w.run(3.0f);
  EXPECT_GT(dot(w.obj("Eagle")->forward(), (Vec3{30, 0, 0} - w.obj("Eagle")->position()).normalized()), 0.9f);
  // Without a destination the bird stays where it is.
  EXPECT_NEAR(distance(w.obj("Idle")->position(), {5, 0, 5}), 0.0f, 1e-4f);

  w.obj("Arrow")->setPosition(w.obj("Eagle")->position());
  w.frames(2);
  EXPECT_FALSE(w.obj("Arrow"));
}

TEST(RandomSkin, HelmetShowsFromADrawOf25AndEveryListIsOptional) {
  // The draws come from the engine's seeded source in a fixed order (costume, face,
  // shield, helmet material, helmet chance): find seeds whose helmet chance is 24 and 25.
  auto helmetDraw = [](std::uint64_t seed) {
    // The first four results are thrown away, but they must be drawn with the same bounds and in
    // the same order as the component draws them, or the fifth would not be its helmet chance. The
    // upper bound is exclusive.
    Random r(seed);
    r.range(0, 3);  // costume
    r.range(0, 2);  // face
    r.range(0, 2);  // shield
    r.range(0, 2);  // helmet material
    return r.range(0, 50);
  };
  for (int want : {24, 25}) {
    std::uint64_t seed = 1;
    while (helmetDraw(seed) != want) ++seed;
    SCOPED_TRACE("draw " + std::to_string(want) + " (seed " + std::to_string(seed) + ")");
    EngineOptions o = KitWorld::quietOptions();
    // The seed must be in the options before the world is built, so that the component's draws are
    // the first ones taken from it.
    o.seed = seed;
    TestWorld w(registerEncounterTypes, o);
    w.content->addMaterials({"Skin0", "Skin1", "Skin2", "Helm0", "Helm1"});
    w.loadScene(R"([{"name": "Villager", "components": [
        {"type": "SkinnedMeshRenderer", "materials": ["Skin0"]},
        {"type": "RandomSkin", "faces": ["Villager/Face0", "Villager/Face1"],
         "shields": ["Villager/Shield0", "Villager/Shield1"],
         "skins": ["Skin0", "Skin1", "Skin2"], "helmetSkins": ["Helm0", "Helm1"],
         "costume": "Villager#SkinnedMeshRenderer", "helmet": "Villager/Helmet"}],
      "children": [{"name": "Face0"}, {"name": "Face1", "active": false},
                   {"name": "Shield0", "active": false}, {"name": "Shield1", "active": false},
                   {"name": "Helmet", "components": [{"type": "SkinnedMeshRenderer"}]}]}])");
    EXPECT_EQ(w.obj("Villager/Helmet")->ownActive(), want >= 25);
    // A second source with the same seed repeats the component's draws. Initialisers in one
    // declaration run left to right, so the names match the drawing order.
    Random r(seed);
    const int skin = r.range(0, 3), face = r.range(0, 2), shield = r.range(0, 2), helm = r.range(0, 2);
    EXPECT_EQ(w.comp<SkinnedMeshRenderer>("Villager")->material()->name, "Skin" + std::to_string(skin));
    // The helmet gets its material in both cases, even when a draw of 24 leaves it hidden.
    EXPECT_EQ(w.comp<SkinnedMeshRenderer>("Villager/Helmet")->material()->name, "Helm" + std::to_string(helm));
    EXPECT_EQ(w.obj("Villager/Face0")->ownActive(), face == 0);
    EXPECT_EQ(w.obj("Villager/Face1")->ownActive(), face == 1);
    EXPECT_EQ(w.obj("Villager/Shield" + std::to_string(shield))->ownActive(), true);
    EXPECT_FALSE(w.obj("Villager/Shield" + std::to_string(1 - shield))->ownActive());
  }
  TestWorld bare(registerEncounterTypes, KitWorld::quietOptions());
  bare.loadScene(R"([{"name": "Plain", "components": [{"type": "RandomSkin"}]}])");
  EXPECT_TRUE(bare.obj("Plain"));
}

TEST(Crowd, PlayAnimationStartsTheStateOnEveryAnimatorAndKeepsOneAlreadyPlaying) {
  Wild w;
  const char* controller = R"({"type": "Animator", "graph": {"states": [{"name": "Idle", "length": 1, "loop": true},
      {"name": "Cheer", "length": 2, "loop": true}], "defaultState": "Idle"}})";
  w.loadScene(std::string(R"([{"name": "A", "components": [)") + controller + R"(]},
      {"name": "B", "components": [)" + controller + R"(]}, {"name": "Gone"},
      {"name": "Crowd", "components": [{"type": "PlayAnimationAllObjects", "NPCs": ["A", "B", "Gone"], "AnimationName": "Cheer"}]}])");
  // Leaves an entry in the NPCs list whose object is gone, which PlayAnimation has to pass over.
  w.engine->destroy(w.obj("Gone"));
  w.comp<Animator>("B")->play("Cheer");
  // B is now 0.5 s into the 2 s Cheer, a normalized time of about 0.25. A restart would put it
  // near 0 and fail the 0.2 bound, while A, started only a frame before the check, stays far below
  // 0.1.
  w.run(0.5f);
  w.comp<PlayAnimationAllObjects>("Crowd")->PlayAnimation();
  w.frames(1);
  EXPECT_TRUE(w.comp<Animator>("A")->currentState().isName("Cheer"));
  EXPECT_LT(w.comp<Animator>("A")->currentState().normalizedTime, 0.1f);
  EXPECT_GT(w.comp<Animator>("B")->currentState().normalizedTime, 0.2f);
}
