/*
 * Runs the scripted scene pieces one by one: a guided walker, a distance watch, a catapult,
 * breaking walls, gates, one-shot triggers, a push and a torch. Each test loads a JSON scene into
 * a Scripted world, starts the piece by a call, a move or an activation, or just by letting the
 * scene run, then steps time and reads the result. Where a piece fires an event, the scene often
 * wires it to switch off a node under "Counts", which the test then looks up. Many run lengths add
 * up to land just before or just after a moment under test, so changing one shifts the checks
 * after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "encounters/Catapult.h"
#include "encounters/EncounterTypes.h"
#include "encounters/FollowSteahlt.h"
#include "encounters/Fracture.h"
#include "encounters/PathMovement.h"
#include "encounters/Triggers.h"
#include "encounters/twinkle.h"
#include "kit/KitWorld.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"

using namespace kalkan;
using kalkan::test::KitWorld;

namespace {

// The graph declares the triggers but no transition that would use them up, so one that was fired
// stays set until a test reads or resets it.
constexpr const char* kWalkerAnimator = R"({"type": "Animator", "graph": {
    "states": [{"name": "Idle", "length": 1, "loop": true}],
    "parameters": [{"name": "Walk", "type": "trigger"}, {"name": "Run", "type": "trigger"},
                   {"name": "Shot", "type": "trigger"}]}})";

// A kit world that also knows the encounter types and the material names used by the scenes below.
struct Scripted : KitWorld {
  Scripted() : KitWorld(registerEncounterTypes) { content->addMaterials({"mat_torch_01", "mat_torch_01b", "stone"}); }
  // Counters that events in the scene bump: the text of "Counts/<name>" grows by one "x".
  static std::string counters() {
    // Both nodes start active. The scenes wire their events to SetActive with false, so a node
    // that is no longer active means that its event has fired, though not how often.
    return R"({"name": "Counts", "children": [{"name": "A", "components": [{"type": "Text"}]},
                                             {"name": "B", "components": [{"type": "Text"}]}]})";
  }
};

}  // namespace

TEST(PathMovement, ThreeWaypointsWalkRunWalkEachLegAfterTheLastArrival) {
  Scripted w;
  w.loadScene("[" + KitWorld::floor() + R"(,
      {"name": "Route", "children": [{"name": "P0", "position": [4, 0, 0]}, {"name": "P1", "position": [4, 0, 8]},
                                     {"name": "P2", "position": [0, 0, 8]}]},
      {"name": "Guide", "components": [)" + kWalkerAnimator + R"(]},
      {"name": "Path", "components": [{"type": "PathMovement", "moveObject": "Guide", "pathTransforms": [
          {"pathTransform": "Route/P0", "moveSpeed": 3},
          {"pathTransform": "Route/P1", "run": true, "moveSpeed": 6},
          {"pathTransform": "Route/P2"}]}]}])");
  // The scene starts the guide at the origin. The first leg gives speed 3 and the second 6, while
  // the third gives none and is expected to run at 2.
  PathMovement& pm = *w.comp<PathMovement>("Path");
  NavAgent* agent = w.comp<NavAgent>("Guide");
  ASSERT_TRUE(agent);  // added at start, with its settings and a log line
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 1.0f);
  EXPECT_FLOAT_EQ(agent->speed, 2.0f);
  EXPECT_TRUE(w.log().contains("PathMovement added a NavAgent"));

  std::vector<double> arrivals;
  // The listeners are added from code to the same reachEvent that a scene can fill, and they note
  // the time of each arrival.
  for (auto& leg : pm.pathTransforms) leg.reachEvent.addListener([&] { arrivals.push_back(w.now()); });
  struct Start {
    std::string trigger;
    double at;
    float speed;
  };
  std::vector<Start> starts;
  Animator& anim = *w.comp<Animator>("Guide");
  // Polled on every step. It resets the trigger after noting it, because "Walk" is fired for both
  // the first and the third leg and the second firing could not be told from a trigger left set.
  // Its return value is not used.
  auto watch = [&] {
    for (const char* t : {"Walk", "Run"})
      if (anim.getTrigger(t)) {
        starts.push_back({t, w.now(), agent->speed});
        anim.resetTrigger(t);
      }
    return false;
  };
  pm.MoveObject();
  const double began = w.now();
  // watch() runs before the index is tested, so a trigger set in the last step is still recorded.
  // Index 3 equals the number of waypoints and means that the path is done.
  w.runUntil([&] { watch(); return pm.getCurrentPointIndex() == 3; }, 30.0f);
  // Three more seconds give a stray check time to report a fourth arrival, which the count below
  // would show.
  w.run(3.0f);
  ASSERT_EQ(starts.size(), 3u);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(starts[0].trigger, "Walk");
  EXPECT_EQ(starts[1].trigger, "Run");
  EXPECT_EQ(starts[2].trigger, "Walk");
  EXPECT_FLOAT_EQ(starts[1].speed, 6.0f);
  EXPECT_FLOAT_EQ(starts[2].speed, 2.0f);
  // A leg starts 0.2 s after the call that asks for it, and the next two lines expect the same
  // pause after an arrival.
  EXPECT_NEAR(starts[0].at - began, 0.2, 0.02);
  EXPECT_NEAR(starts[1].at - arrivals[0], 0.2, 0.02);
  EXPECT_NEAR(starts[2].at - arrivals[1], 0.2, 0.02);
  // Arrival is noticed only on a check: 0.5 s into the leg, then every second.
  for (int i = 0; i < 3; ++i) {
    // With checks at 0.5, 1.5, 2.5 s and so on, taking off 0.5 leaves a whole number. An arrival
    // noticed 3.51 s into a leg gives 3.01, which is 0.01 from the nearest whole second and
    // passes.
    double since = arrivals[static_cast<std::size_t>(i)] - starts[static_cast<std::size_t>(i)].at - 0.5;
    EXPECT_NEAR(since - std::round(since), 0.0, 0.02) << "leg " << i;
  }
  EXPECT_EQ(pm.getCurrentPointIndex(), 3);
  EXPECT_FALSE(pm.isScheduled());
  // Past the last waypoint, and on an empty path, MoveObject reads nothing and does nothing.
  pm.MoveObject();
  w.run(2.0f);
  EXPECT_EQ(pm.getCurrentPointIndex(), 3);
  // Clearing the list leaves the index at 3 with nothing behind it, so both entry points have to
  // check the size before they read a waypoint.
  pm.pathTransforms.clear();
  pm.MoveObject();
  pm.MovingStart();
  w.run(2.0f);
  EXPECT_EQ(arrivals.size(), 3u);
}

// Near is 0.5 from the guide and within the stopping distance of 1, so the first leg is complete
// as it begins. It is still reported only at the first check, 0.2 + 0.5 = 0.7 s after the call.
TEST(PathMovement, AShortLegCompletesAtTheFirstCheckAndStopMovementStaysStopped) {
  Scripted w;
  w.loadScene("[" + KitWorld::floor() + R"(,
      {"name": "Near", "position": [0.5, 0, 0]}, {"name": "Far", "position": [30, 0, 0]},
      {"name": "Guide", "components": [{"type": "NavAgent", "speed": 1, "stoppingDistance": 1}]},
      {"name": "Path", "components": [{"type": "PathMovement", "moveObject": "Guide", "pathTransforms": [
          {"pathTransform": "Near", "reachEvent": [{"call": "Counts/A.SetActive", "arg": false}]},
          {"pathTransform": "Far", "reachEvent": [{"call": "Counts/B.SetActive", "arg": false}]}]}]},
      )" + Scripted::counters() + "]");
  PathMovement& pm = *w.comp<PathMovement>("Path");
  EXPECT_FALSE(w.log().contains("added a NavAgent"));  // an agent of its own keeps its settings
  EXPECT_FLOAT_EQ(w.comp<NavAgent>("Guide")->speed, 1.0f);
  pm.MoveObject();
  // 0.65 s is just short of that check, and the 0.1 s that follows takes the time to 0.75 s, just
  // past it.
  w.run(0.2f + 0.45f);
  EXPECT_TRUE(w.obj("Counts/A")->ownActive());
  w.run(0.1f);
  EXPECT_FALSE(w.obj("Counts/A")->ownActive());
  EXPECT_EQ(pm.getCurrentPointIndex(), 1);

  // The second leg is long: stop it, and no check reports an arrival later.
  w.run(2.0f);
  pm.StopMovement();
  EXPECT_FALSE(pm.isScheduled());
  const Vec3 stoppedAt = w.obj("Guide")->position();
  // Even at 1 m/s the 30 m would be covered in this time, so an event still to come would have
  // fired by now.
  w.run(40.0f);
  EXPECT_TRUE(w.obj("Counts/B")->ownActive());
  EXPECT_EQ(pm.getCurrentPointIndex(), 1);
  // Some room is left for the walker to come to a halt.
  EXPECT_LT(distance(w.obj("Guide")->position(), stoppedAt), 0.5f);
  // MoveObject resumes towards the same waypoint.
  pm.MoveObject();
  w.run(40.0f);
  EXPECT_FALSE(w.obj("Counts/B")->ownActive());
  EXPECT_EQ(pm.getCurrentPointIndex(), 2);
}

// Re-aiming on every check used to leave the path pending at each check, so the walker
// never arrived. A still waypoint starts no new search; a moving one still lets the walker
// arrive, fire its reachEvent and go on.
TEST(PathMovement, ReAimingAtAStillOrMovingWaypointStillArrivesAndGoesOn) {
  // The drifting case moves the mark a little on every step, so the destination keeps changing
  // while the guide walks; the still case must not search again.
  for (const float drift : {0.0f, 0.4f}) {  // the waypoint's speed along z, m/s
    SCOPED_TRACE(drift);
    Scripted w;
    w.loadScene("[" + KitWorld::floor() + R"(,
        {"name": "Mark", "position": [8, 0, 0]}, {"name": "End", "position": [8, 0, 6]},
        {"name": "Guide", "components": [)" + kWalkerAnimator + R"(]},
        {"name": "Path", "components": [{"type": "PathMovement", "moveObject": "Guide", "updateDestination": true,
            "pathTransforms": [{"pathTransform": "Mark", "reachEvent": [{"call": "Counts/A.SetActive", "arg": false}]},
                               {"pathTransform": "End"}]}]},
        )" + Scripted::counters() + "]");
    PathMovement& pm = *w.comp<PathMovement>("Path");
    SceneObject* mark = w.obj("Mark");
    int searches = 0;
    bool wasPending = false;
    pm.MoveObject();
    const double began = w.now();
    w.runUntil([&] {
      // The position is worked out from the time since the start and not added up: after 5 s at
      // 0.4 m/s the mark is at z = 2.
      if (drift > 0) mark->setPosition({8, 0, drift * static_cast<float>(w.now() - began)});
      NavAgent* a = w.comp<NavAgent>("Guide");
      // Counts only the change from not pending to pending, so a search that lasts several steps
      // counts once.
      if (a->pathPending() && !wasPending) ++searches;
      wasPending = a->pathPending();
      return pm.getCurrentPointIndex() == 2;
    }, 40.0f);
    EXPECT_FALSE(w.obj("Counts/A")->ownActive());
    EXPECT_EQ(pm.getCurrentPointIndex(), 2);
    // A moving mark may need new searches, so their number is fixed only for the still one.
    if (drift == 0) {
      EXPECT_EQ(searches, 2) << "one search per leg";
    }
  }
}

// Both limits are inclusive: 20 apart with MaxDist 20 counts as too far, and 3 apart with MinDist
// 3 as too close. At 10 neither counter moves.
TEST(FollowSteahlt, FiresEveryTickWhileTooFarOrTooCloseFromThreeSeconds) {
  struct Case {
    float apart;
    int far, close;
  };
  // From 3 s, ticks at 3, 3.35, ..., 6.15 by 6.2 s: ten ticks.
  for (const Case& c : {Case{20, 10, 0}, Case{3, 0, 10}, Case{10, 0, 0}}) {
    SCOPED_TRACE("apart " + std::to_string(c.apart));
    Scripted w;
    w.loadScene(R"([{"name": "Target", "position": [0, 0, 0]}, {"name": "Shadow", "position": [)" +
                std::to_string(c.apart) + R"(, 0, 0]},
        {"name": "Task", "components": [{"type": "FollowSteahlt", "FollowingObj": "Target", "FollowerObj": "Shadow",
                                         "MinDist": 3, "MaxDist": 20}]}])");
    FollowSteahlt& f = *w.comp<FollowSteahlt>("Task");
    // Stops just before the first tick at 3 s. The next run ends at 6.2 s, after the tenth tick at
    // 6.15 s and before an eleventh at 6.5 s.
    w.run(2.95f);
    EXPECT_EQ(f.tooFar() + f.tooClose(), 0);
    w.run(3.25f);
    EXPECT_EQ(f.tooFar(), c.far);
    EXPECT_EQ(f.tooClose(), c.close);
    f.Destroy();
    w.run(2.0f);
    EXPECT_FALSE(w.obj("Task"));
  }
}

// The target is the centre of the wall's mesh and not its origin: position (0, 0, 40) plus centre
// (0, 2, 0) gives the (0, 2, 40) expected at the end.
TEST(Catapult, LoadsShootsAt7Point2SecondsAndLandsOnTheTargetsCentre) {
  Scripted w;
  w.loadScene(std::string(R"([{"name": "Wall", "position": [0, 0, 40], "components": [
        {"type": "MeshRenderer", "size": [6, 4, 1], "center": [0, 2, 0]}]},
      {"name": "Stone", "position": [3, 0, 0]}, {"name": "Cup", "position": [0, 2, -1]},
      {"name": "Catapult", "components": [)") + kWalkerAnimator + R"(, {"type": "Catapult",
        "targetTransform": "Wall#MeshRenderer", "payload": "Stone", "loadingTransform": "Cup",
        "finalEvent": [{"call": "Stone.SetActive", "arg": true}]}]}])");
  Catapult& c = *w.comp<Catapult>("Catapult");
  Animator& anim = *w.comp<Animator>("Catapult");
  // Switched off first, so that the check after UseCatapult() proves that the call turns the
  // animator on.
  anim.setEnabled(false);
  c.UseCatapult();
  EXPECT_TRUE(anim.enabled());
  w.run(4.2f);  // loaded by 3 + 1.1
  // The stone began at (3, 0, 0) and must now lie in the cup.
  EXPECT_LT(distance(w.obj("Stone")->position(), {0, 2, -1}), 0.05f);
  // The runs add up to 7.05, 7.15 and 7.25 s, one stop before the swing, one between swing and
  // shot, and one after the shot.
  w.run(2.85f);
  EXPECT_EQ(c.shots(), 0);
  EXPECT_FALSE(anim.getTrigger("Shot"));
  w.run(0.1f);
  EXPECT_EQ(c.shots(), 0);
  EXPECT_TRUE(anim.getTrigger("Shot"));  // 7.1 s: the arm swings
  w.run(0.1f);
  EXPECT_EQ(c.shots(), 1);  // 7.2 s: the shot leaves and finalEvent fires
  w.run(2.5f);
  EXPECT_GT(w.obj("Stone")->position().y, 10.0f);  // high in its arc
  // 12.35 s in all, a little over 5 s after the shot left, by which time the stone has to rest on
  // the target.
  w.run(2.6f);
  EXPECT_LT(distance(w.obj("Stone")->position(), {0, 2, 40}), 0.05f);
}

// With "up" set the piece is driven down, against its up axis; without it the piece is driven up.
// The body does not fall, so the sign of its speed comes from the push alone.
TEST(Fracture, PiecesArePushedAlongOrAgainstTheirUpAxisAndTheModelHides) {
  for (bool up : {false, true}) {
    SCOPED_TRACE(up ? "up" : "not up");
    Scripted w;
    w.loadScene(R"([{"name": "Wall", "components": [{"type": "MeshRenderer", "materials": ["stone"]}]},
        {"name": "Pieces", "active": false, "components": [{"type": "Fracture", "explosionAmount": 500, "up": )" +
                std::string(up ? "true" : "false") + R"(, "mainObject": "Wall", "cellObjects": ["Pieces/A"]}],
         "children": [{"name": "A", "position": [0, 5, 0], "components": [{"type": "RigidBody", "falls": false}]}]}])");
    EXPECT_TRUE(w.comp<MeshRenderer>("Wall")->visible());
    // The pieces wait inactive, and activating them is what sets off the push and hides the whole
    // model.
    w.obj("Pieces")->setActive(true);
    w.frames(2);
    EXPECT_FALSE(w.comp<MeshRenderer>("Wall")->visible());
    const float vy = w.comp<RigidBody>("Pieces/A")->velocity().y;
    // The size is checked as well as the sign, since a piece at rest would pass the sign check
    // when "up" is false.
    EXPECT_GT(std::fabs(vy), 1.0f);
    EXPECT_EQ(vy < 0, up);
    // Takes away the hidden model as well as the pieces.
    w.comp<Fracture>("Pieces")->Destoy();
    w.frames(1);
    EXPECT_FALSE(w.obj("Wall"));
    EXPECT_FALSE(w.obj("Pieces"));
  }
}

// A wall across the whole floor with one opening, filled by a shut gate or a standing old
// wall: no path leads through until the hero opens the gate or the wall breaks.
TEST(Scripted, TheGateAndTheOldWallBlockPathsUntilOpenedOrBroken) {
  for (const bool gate : {true, false}) {
    SCOPED_TRACE(gate ? "gate" : "old wall");
    Scripted w;
    // The two side walls are 98 long and centred at -51 and 51, so they end at x = -2 and x = 2.
    // The obstacle, 4 wide, fills exactly that gap in both variants.
    const std::string cut = gate
        ? R"({"name": "Gate", "position": [0, 0, 0], "components": [{"type": "NavObstacle", "size": [4, 3, 1], "center": [0, 1.5, 0]}],
              "children": [{"name": "Leaf", "components": [{"type": "ClipPlayer", "clips": [{"name": "Open"}], "autoPlay": false}]}]},
             {"name": "GateTouch", "position": [0, 0, -20], "components": [{"type": "BoxShape", "size": [2, 2, 2], "isTrigger": true},
               {"type": "Door", "Doro": "Open", "Dor": "Gate/Leaf"}]})"
        : R"({"name": "OldWall", "position": [0, 0, 0], "components": [
               {"type": "MeshRenderer", "materials": ["stone"]}, {"type": "NavObstacle", "size": [4, 3, 1], "center": [0, 1.5, 0]}]},
             {"name": "Pieces", "active": false, "components": [{"type": "Fracture", "mainObject": "OldWall"}]})";
    w.loadScene("[" + KitWorld::floor() + ", " + KitWorld::hero("[30, 0, -30]") + R"(,
        {"name": "WallW", "layer": "Walls", "position": [-51, 1.5, 0], "components": [{"type": "BoxShape", "size": [98, 3, 1]}]},
        {"name": "WallE", "layer": "Walls", "position": [51, 1.5, 0], "components": [{"type": "BoxShape", "size": [98, 3, 1]}]},
        )" + cut + "]");
    auto* world = &NavWorld::of(*w.engine);
    std::vector<Vec3> corners;
    const Vec3 from{0, 0, -8}, to{0, 0, 8};
    // The search succeeds even when the goal is cut off and then gives a path that stops short, so
    // the test looks at where the last corner lies and not only at the result. The assertion also
    // keeps back() from being called after a failed search.
    ASSERT_TRUE(world->findPath(from, to, corners));
    EXPECT_LT(corners.back().z, 0.0f) << "a way through while shut";
    if (gate) {
      // Puts the hero into the touch zone at z = -20, whose Door opens the leaf of the gate. The
      // old wall goes another way: activating its pieces breaks it.
      w.obj("Hero")->setPosition({0, 0, -20});
    } else {
      w.obj("Pieces")->setActive(true);
    }
    // The trigger and the removed obstacle need a step to take effect before the path is asked for
    // again.
    w.frames(2);
    ASSERT_TRUE(world->findPath(from, to, corners));
    EXPECT_NEAR(corners.back().z, 8.0f, 0.5f) << "still shut";
  }
}

// The zones lie apart, so one move sets off one zone at most. A zone that has fired is gone from
// the scene, which is why it cannot fire twice.
TEST(OneShotTriggers, FireOnceForTheHeroOrTheirTagAndThenGo) {
  Scripted w;
  w.loadScene("[" + KitWorld::floor() + ", " + KitWorld::hero("[0, 0, -30]") + R"(,
      {"name": "DoorLeaf", "components": [{"type": "ClipPlayer", "clips": [{"name": "Open"}], "autoPlay": false}]},
      {"name": "DoorZone", "position": [0, 0, 0], "components": [{"type": "BoxShape", "size": [2, 2, 2], "isTrigger": true},
        {"type": "Door", "Doro": "Open", "Dor": "DoorLeaf"}]},
      {"name": "Gate", "position": [0, 0, 10], "components": [{"type": "BoxShape", "size": [2, 2, 2], "isTrigger": true},
        {"type": "ColEnt", "OnEnter": [{"call": "Counts/A.SetActive", "arg": false}]}]},
      {"name": "CartZone", "position": [20, 0, 0], "components": [{"type": "BoxShape", "size": [2, 2, 2], "isTrigger": true},
        {"type": "ColEntOtherTag", "Tag": "Cart", "OnEnter": [{"call": "Counts/B.SetActive", "arg": false}]}]},
      {"name": "Cart", "tag": "Cart", "position": [20, 0, -20], "components": [{"type": "BallShape", "radius": 0.5}]},
      )" + Scripted::counters() + "]");
  // The hero walks into the cart's zone: not its tag.
  w.obj("Hero")->setPosition({20, 0, 0});
  // The hero stands in the cart's zone, and the zone must outlast that.
  w.frames(2);
  EXPECT_TRUE(w.obj("CartZone"));
  w.obj("Hero")->setPosition({0, 0, 0});
  w.frames(2);
  EXPECT_TRUE(w.comp<ClipPlayer>("DoorLeaf")->isPlaying("Open"));
  EXPECT_EQ(w.log().count("Degdi"), 1u);
  EXPECT_FALSE(w.obj("DoorZone"));
  w.obj("Hero")->setPosition({0, 0, 10});
  // Hero and cart reach their own zones in the same step, and both events must come through.
  w.obj("Cart")->setPosition({20, 0, 0});
  w.frames(2);
  EXPECT_FALSE(w.obj("Counts/A")->ownActive());
  EXPECT_FALSE(w.obj("Counts/B")->ownActive());
  EXPECT_FALSE(w.obj("Gate"));
  EXPECT_FALSE(w.obj("CartZone"));
}

TEST(MovementDetect, NothingWhileTheJoystickRestsThenOnceOnTheFirstPush) {
  Scripted w;
  w.loadScene(R"([{"name": "Hint", "components": [{"type": "MovementDetect",
        "OnEnter": [{"call": "Counts/A.SetActive", "arg": false}]}]},
      {"name": "Later", "components": [{"type": "RunOnStart", "time": 1.5,
        "OnStart": [{"call": "Counts/B.SetActive", "arg": false}]}]}, )" +
              Scripted::counters() + "]");
  // The resting stick is set explicitly, so the 1.4 s that follow show that time alone does not
  // set off the hint.
  w.engine->module<Input>().setJoystick({0, 0});
  w.run(1.4f);
  EXPECT_TRUE(w.obj("Hint"));
  EXPECT_TRUE(w.obj("Counts/B")->ownActive());
  // A push of 0.01 is enough, so no dead zone may swallow it. The 0.2 s also carry the scene past
  // the 1.5 s of RunOnStart, from 1.4 to 1.6 s.
  w.engine->module<Input>().setJoystick({0, 0.01f});
  w.run(0.2f);
  EXPECT_FALSE(w.obj("Hint"));
  EXPECT_FALSE(w.obj("Counts/A")->ownActive());
  EXPECT_FALSE(w.obj("Counts/B")->ownActive());
}

// Turned by 90 degrees about y, the cart's forward axis points along +X, so the speed must show in
// x and not in z.
TEST(SpeedUp, PushesItsBodyAlongItsForwardAxisOnce) {
  Scripted w;
  w.loadScene(R"([{"name": "Cart", "rotation": [0, 90, 0], "components": [
      {"type": "RigidBody", "falls": false, "mass": 10}, {"type": "SpeedUp"}]}])");
  w.frames(3);
  const Vec3 v = w.comp<RigidBody>("Cart")->velocity();
  EXPECT_GT(v.x, 0.5f);
  EXPECT_NEAR(v.z, 0.0f, 1e-3f);
  // A push repeated per frame would make the speed grow over these ten frames.
  w.frames(10);
  EXPECT_NEAR(w.comp<RigidBody>("Cart")->velocity().x, v.x, 1e-3f);
}

TEST(Twinkle, TheLightFollowsTheFlameAndTheTorchGlows) {
  Scripted w;
  w.loadScene(R"([{"name": "Torch", "components": [
        {"type": "MeshRenderer", "materials": ["mat_torch_01", "stone", "mat_torch_01b"]}, {"type": "twinkle"}],
      "children": [
        {"name": "Glow", "position": [0, 0, 0], "components": [{"type": "Light", "intensity": 2}]},
        {"name": "fx_fire", "position": [0, 2, 0], "components": [{"type": "MeshRenderer", "size": [0.3, 0.4, 0]}]},
        {"name": "After", "components": [{"type": "MeshRenderer", "materials": ["mat_torch_01"]}]}]},
      {"name": "Unlit", "components": [{"type": "MeshRenderer", "materials": ["mat_torch_01"]}, {"type": "twinkle"}]}])");
  // The light starts at height 0 and the flame is at 2, so 0.6 after one frame means that it moves
  // towards the flame by steps and does not jump there.
  Light& l = *w.comp<Light>("Torch/Glow");  // one frame ran: the loading one
  EXPECT_NEAR(l.intensity, 2.5f, 1e-4f);  // 2 + |(0.3, 0.4, 0)|
  EXPECT_NEAR(w.obj("Torch/Glow")->position().y, 0.6f, 1e-4f);
  w.frames(30);
  EXPECT_NEAR(w.obj("Torch/Glow")->position().y, 2.0f, 1e-3f);
  // 0.1667 + 2.3 is about 2.467, expected in red and in alpha alike.
  const float m = 0.5f / 3.0f + 2.3f;
  const auto& mats = w.comp<MeshRenderer>("Torch")->materials;
  // The last torch material before the flame glows; the others are left alone.
  EXPECT_FALSE(mats[0].hasColor("_EmissionColor"));
  // Slots 0 and 2 both hold a torch material, and slot 2 wins as the later one. "After" comes
  // behind the flame among the children and "Unlit" has no flame, so neither may glow.
  EXPECT_NEAR(mats[2].color("_EmissionColor").r, m, 1e-4f);
  EXPECT_NEAR(mats[2].color("_EmissionColor").a, m, 1e-4f);
  EXPECT_FALSE(w.comp<MeshRenderer>("Torch/After")->materials[0].hasColor("_EmissionColor"));
  EXPECT_FALSE(w.comp<MeshRenderer>("Unlit")->materials[0].hasColor("_EmissionColor"));
}
