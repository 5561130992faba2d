#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurface.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// A 20 x 20 floor around the origin and one walker on it.
constexpr const char* kFloor = R"([
  {"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [20, 20]}]}]},
  {"name": "Walker", "components": [{"type": "NavAgent", "speed": 2, "acceleration": 8,
                                     "stoppingDistance": 0.5, "angularSpeed": 120}]}
])";

struct NavTest : ::testing::Test {
  TestWorld w;
  NavAgent* agent = nullptr;
  SceneObject* walker = nullptr;
  void SetUp() override {
    w.loadScene(kFloor);
    walker = w.obj("Walker");
    agent = w.comp<NavAgent>("Walker");
    ASSERT_TRUE(agent);
  }
  // Runs until the agent arrives, checking on every frame that the remaining distance
  // never grows; returns the seconds it took, or a negative number on a timeout.
  float walkToArrival(float maxSeconds) {
    double start = w.now();
    float last = agent->remainingDistance();
    bool arrived = w.runUntil(
        [&] {
          float r = agent->remainingDistance();
          EXPECT_TRUE(std::isfinite(r));
          EXPECT_LE(r, last + 1e-4f);
          last = r;
          return !agent->pathPending() && r <= agent->stoppingDistance;
        },
        maxSeconds);
    return arrived ? static_cast<float>(w.now() - start) : -1.0f;
  }
};

TEST_F(NavTest, PathIsPendingUntilTheNextStepThenTheAgentArrivesAndStands) {
  ASSERT_TRUE(agent->setDestination({6, 0, 0}));
  EXPECT_TRUE(agent->pathPending());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 6.0f);  // straight distance while pending
  w.frames(1);
  EXPECT_FALSE(agent->pathPending());
  EXPECT_TRUE(agent->hasPath());
  EXPECT_GT(agent->velocity().magnitude(), 0.0f);
  EXPECT_LE(agent->velocity().magnitude(), 8.0f / 60.0f + 1e-4f);  // ramps up by acceleration

  float took = walkToArrival(10);
  // 5.5 units at 2 units/s, plus the ramp up and the braking on the last stretch.
  EXPECT_NEAR(took, 2.9f, 0.15f) << took;
  EXPECT_LE(agent->remainingDistance(), 0.5f);
  EXPECT_GT(walker->position().x, 5.4f);
  w.frames(1);
  EXPECT_EQ(agent->velocity(), Vec3::zero());  // exactly zero once arrived
  EXPECT_TRUE(agent->hasPath());
  Vec3 at = walker->position();
  w.run(1);
  EXPECT_EQ(walker->position(), at);
}

TEST_F(NavTest, ZeroStoppingDistanceReachesTheExactPointWithoutOvershoot) {
  agent->stoppingDistance = 0;
  agent->speed = 5;
  ASSERT_TRUE(agent->setDestination({-4, 0, 3}));
  float maxX = 0;
  ASSERT_TRUE(w.runUntil(
      [&] {
        maxX = std::max(maxX, -walker->position().x);
        return agent->hasPath() && agent->remainingDistance() == 0.0f;
      },
      5));
  EXPECT_EQ(walker->position(), Vec3(-4, 0, 3));
  EXPECT_LE(maxX, 4.0f);
  w.frames(1);
  EXPECT_EQ(agent->velocity(), Vec3::zero());
}

TEST_F(NavTest, DestinationOffTheSurfaceIsClampedToItsNearestPoint) {
  ASSERT_TRUE(agent->setDestination({30, 5, -2}));
  // The mesh keeps the agent radius off the floor's edge, to within a cell or so.
  const Vec3 d = agent->destination();
  EXPECT_NEAR(d.x, 9.4f, 0.25f);
  EXPECT_NEAR(d.z, -2.0f, 0.4f);
  EXPECT_EQ(d.y, 0.0f);  // at walking height
  EXPECT_FALSE(agent->setDestination({NAN, 0, 0}));
  EXPECT_EQ(agent->destination(), d);
}

TEST_F(NavTest, AgentMovedOffTheSurfaceStandsStillAndRefusesDestinations) {
  ASSERT_TRUE(agent->setDestination({8, 0, 0}));
  w.run(0.5f);
  EXPECT_TRUE(agent->onSurface());
  walker->setPosition({50, 0, 0});
  EXPECT_FALSE(agent->onSurface());
  EXPECT_FALSE(agent->setDestination({0, 0, 5}));
  w.run(1);
  EXPECT_EQ(walker->position(), Vec3(50, 0, 0));
  EXPECT_EQ(agent->velocity(), Vec3::zero());
  EXPECT_FALSE(agent->onSurface());

  walker->setPosition({0, 3, 0});  // above the floor, out of reach
  EXPECT_FALSE(agent->onSurface());

  walker->setPosition({0, 0, 0});  // back on: walks on to the old destination
  EXPECT_TRUE(agent->onSurface());
  EXPECT_GT(walkToArrival(10), 0.0f);
  EXPECT_NEAR(walker->position().x, 7.5f, 0.05f);
}

TEST_F(NavTest, StopFreezesTheAgentAndResumeWalksOn) {
  ASSERT_TRUE(agent->setDestination({8, 0, 0}));
  w.run(1);
  agent->stop();
  EXPECT_TRUE(agent->halted());
  EXPECT_EQ(agent->velocity(), Vec3::zero());
  Vec3 at = walker->position();
  w.run(1);
  EXPECT_EQ(walker->position(), at);
  EXPECT_TRUE(agent->hasPath());
  agent->resume();
  EXPECT_GT(walkToArrival(10), 0.0f);
  EXPECT_NEAR(walker->position().x, 7.5f, 0.05f);
}

TEST_F(NavTest, TimeScaleZeroFreezesAgents) {
  ASSERT_TRUE(agent->setDestination({8, 0, 0}));
  w.run(1);
  w.engine->clock().setTimeScale(0);
  Vec3 at = walker->position();
  w.run(2);
  EXPECT_EQ(walker->position(), at);
  w.engine->clock().setTimeScale(1);
  EXPECT_GT(walkToArrival(10), 0.0f);
}

TEST_F(NavTest, ResetPathDropsThePathAndWarpPlacesOnTheSurfaceOnly) {
  ASSERT_TRUE(agent->setDestination({8, 0, 0}));
  w.run(1);
  agent->clearPath();
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), 0.0f);
  Vec3 at = walker->position();
  w.run(1);
  EXPECT_EQ(walker->position(), at);

  EXPECT_FALSE(agent->placeAt({40, 0, 0}));
  EXPECT_EQ(walker->position(), at);
  EXPECT_TRUE(agent->placeAt({-5, 0.5f, 5}));
  EXPECT_EQ(walker->position(), Vec3(-5, 0, 5));  // at walking height
  EXPECT_EQ(agent->nextPosition(), Vec3(-5, 0, 5));
}

TEST_F(NavTest, TurnsTowardsItsMotionAtAngularSpeed) {
  // Faces +Z, walks +X: a quarter turn at 120 deg/s takes 0.75 s.
  ASSERT_TRUE(agent->setDestination({9, 0, 0}));
  w.run(0.25f);
  float yaw = std::atan2(walker->forward().x, walker->forward().z) * kRad2Deg;
  EXPECT_NEAR(yaw, 30.0f, 0.1f);
  w.run(1);
  EXPECT_NEAR(walker->forward().x, 1.0f, 1e-3f);

  agent->updateRotation = false;
  ASSERT_TRUE(agent->setDestination({4, 0, 8}));
  w.run(1);
  EXPECT_NEAR(walker->forward().x, 1.0f, 1e-3f);
}

TEST_F(NavTest, DisabledOrDestroyedSurfaceIsNotWalkable) {
  w.comp<NavSurface>("Floor")->setEnabled(false);
  EXPECT_FALSE(agent->onSurface());
  EXPECT_FALSE(agent->setDestination({3, 0, 0}));
  w.comp<NavSurface>("Floor")->setEnabled(true);
  EXPECT_TRUE(agent->setDestination({3, 0, 0}));

  w.run(0.5f);  // walking when the floor goes
  w.engine->destroy(w.obj("Floor"));
  w.frames(1);
  Vec3 at = walker->position();
  w.run(0.5f);
  EXPECT_EQ(walker->position(), at);
  EXPECT_FALSE(agent->onSurface());
  EXPECT_EQ(agent->velocity(), Vec3::zero());
}

// An L of two areas: the straight line leaves the first area, so the agent slides
// along its edge until the second area carries it.
TEST(NavShapes, AgentKeepsToTheUnionOfAreasAndMovingSurfacesCarryTheirAreas) {
  TestWorld w;
  w.loadScene(R"([
    {"name": "Ground", "position": [0, 2, 0], "components": [{"type": "NavSurface", "areas": [
      {"size": [20, 2]}, {"center": [9, 0, 5], "size": [2, 12]}]}]},
    {"name": "Walker", "position": [-8, 2, 0], "components": [{"type": "NavAgent", "speed": 4}]}
  ])");
  auto* agent = w.comp<NavAgent>("Walker");
  SceneObject* walker = w.obj("Walker");
  ASSERT_TRUE(agent->setDestination({9, 2, 8}));
  bool stayedOn = true;
  ASSERT_TRUE(w.runUntil(
      [&] {
        stayedOn = stayedOn && agent->onSurface();
        return agent->hasPath() && agent->remainingDistance() <= 1e-3f;
      },
      20));
  EXPECT_TRUE(stayedOn);
  EXPECT_NEAR(walker->position().x, 9.0f, 1e-3f);
  EXPECT_NEAR(walker->position().z, 8.0f, 1e-3f);
  EXPECT_EQ(walker->position().y, 2.0f);

  w.obj("Ground")->setPosition({100, 2, 0});
  w.frames(1);
  EXPECT_FALSE(agent->onSurface());
  EXPECT_TRUE(agent->placeAt({100, 2, 0}));
}

TEST(NavShapes, BadAreasAreLoadErrorsNamingTheField) {
  TestWorld w;
  struct Case {
    const char* areas;
    const char* message;
  } cases[] = {
      {R"([{"center": [0, 0, 0]}])", "needs a \"size\""},
      {R"([{"size": [0, 4]}])", "above 0"},
      {R"([{"size": [4, 4], "height": 2}])", "unknown key \"height\""},
      {R"([{"size": [4]}])", "size:"},
  };
  for (const auto& c : cases) {
    LoadReport r;
    auto scene = w.parse(std::string(R"([{"name": "F", "components": [{"type": "NavSurface", "areas": )") + c.areas +
                            "}]}]",
                        r);
    EXPECT_FALSE(scene) << c.areas;
    EXPECT_NE(r.str().find("field \"areas\""), std::string::npos) << r.str();
    EXPECT_NE(r.str().find(c.message), std::string::npos) << r.str();
  }
}

// Agents added in code (as a path mover does for a character without one) take their
// settings after the copy, and find the surface of the scene.
TEST(NavShapes, AgentAddedInCodeWalks) {
  TestWorld w;
  w.loadScene(R"([{"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [50, 50]}]}]}])");
  SceneObject* o = w.engine->createObject("Mover");
  auto* agent = o->addComponent<NavAgent>();
  agent->speed = 2;
  agent->stoppingDistance = 1;
  ASSERT_TRUE(agent->setDestination({0, 0, 10}));
  ASSERT_TRUE(w.runUntil([&] { return agent->hasPath() && agent->remainingDistance() <= 1.0f; }, 10));
  EXPECT_NEAR(o->position().z, 9.0f, 0.1f);
}

}  // namespace
