#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "kit/KitWorld.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavWorld.h"

using namespace kalkan;
using kalkan::test::KitWorld;
using kalkan::test::TestWorld;

namespace {

// A wall across the floor at z = 0 from x = -20 to x = 12, leaving a gap at 12..20.
constexpr const char* kWall =
    R"({"name": "Wall", "layer": "Walls", "position": [-4, 1.5, 0], "components": [
         {"type": "BoxShape", "size": [32, 3, 1]}]})";

bool crossesWall(const Vec3& from, const Vec3& to) {
  // Stepping over z = 0 anywhere along the wall's length (with an agent's width of slack).
  if ((from.z < 0) == (to.z < 0)) return false;
  const float t = from.z / (from.z - to.z);
  const float x = from.x + (to.x - from.x) * t;
  return x < 12.0f;
}

TEST(NavMesh, SoldierBehindAWallReachesTheHeroByTheGapNeverThroughIt) {
  KitWorld w;
  w.loadScene("[" + KitWorld::floor() + ", " + kWall + ", " + KitWorld::hero("[0, 0, 8]") + ", " +
              KitWorld::soldier("S", "[0, 0, -8]",
                                R"("currentTarget": "Hero", "maxDetectDistance": 50, "loseTargetDistance": 150,
                                   "attackDamage": 10, "attackRange": 1.8)") +
              "]");
  SceneObject* s = w.obj("S");
  Vec3 last = s->position();
  float maxX = last.x;
  bool crossed = false;
  ASSERT_TRUE(w.runUntil(
      [&] {
        const Vec3 p = s->position();
        crossed = crossed || crossesWall(last, p);
        maxX = std::max(maxX, p.x);
        last = p;
        Vec3 gap = p - w.obj("Hero")->position();
        gap.y = 0;
        return gap.magnitude() <= 1.85f;
      },
      30.0f))
      << "the soldier never reached the hero; it is at " << s->position().x << ", " << s->position().z;
  EXPECT_FALSE(crossed) << "walked through the wall";
  EXPECT_GT(maxX, 12.0f) << "went round by the gap";
}

TEST(NavMesh, PathLengthGoesRoundTheWallAndPathsAvoidIt) {
  TestWorld w;
  w.loadScene(std::string(R"([{"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [40, 40]}]}]},)") +
              kWall + R"(, {"name": "A", "position": [0, 0, -8], "components": [{"type": "NavAgent", "speed": 4}]}])");
  auto* agent = w.comp<NavAgent>("A");
  ASSERT_TRUE(agent->setDestination({0, 0, 8}));
  w.frames(2);
  ASSERT_TRUE(agent->hasPath());
  // Round the end of the wall at x = 12 and back: far more than the 16 straight across.
  const float around = 2.0f * std::hypot(12.5f, 8.0f);
  EXPECT_NEAR(agent->remainingDistance(), around, 1.5f);

  std::vector<Vec3> corners;
  auto* world = &NavWorld::of(*w.engine);
  ASSERT_TRUE(world->findPath({0, 0, -8}, {0, 0, 8}, corners));
  ASSERT_GE(corners.size(), 3u);
  for (std::size_t i = 1; i < corners.size(); ++i) EXPECT_FALSE(crossesWall(corners[i - 1], corners[i]));
  // Colliders off the blocking layers, and triggers, are walked through.
  EXPECT_FALSE(world->standsOn({0, 0, 0}));
  EXPECT_TRUE(world->standsOn({15, 0, 0}));
}

// A target that keeps moving a little (a hero walking) drags the end of the chaser's path
// after it, round the end of the wall, and the chaser never cuts through the wall.
TEST(NavMesh, AChaserFollowsATargetMovingInSmallStepsRoundTheWall) {
  TestWorld w;
  w.loadScene(std::string(R"([{"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [40, 40]}]}]},)") +
              kWall + R"(, {"name": "C", "position": [0, 0, -5], "components": [{"type": "NavAgent", "speed": 4, "stoppingDistance": 0.5}]}])");
  auto* agent = w.comp<NavAgent>("C");
  SceneObject* c = w.obj("C");
  // The target walks at 3 units a second along z = -8 to the gap, through it, and back
  // along z = 6 to x = 0; the chaser re-aims every tenth of a second.
  std::vector<Vec3> route;
  for (float x = 0; x <= 16; x += 0.3f) route.push_back({x, 0, -8});
  for (float z = -8; z <= 6; z += 0.3f) route.push_back({16, 0, z});
  for (float x = 16; x >= 0; x -= 0.3f) route.push_back({x, 0, 6});
  Vec3 last = c->position();
  bool crossed = false;
  for (const Vec3& target : route) {
    ASSERT_TRUE(agent->setDestination(target));
    for (int f = 0; f < 6; ++f) {
      w.frames(1);
      crossed = crossed || crossesWall(last, c->position());
      last = c->position();
    }
  }
  ASSERT_TRUE(w.runUntil([&] { return agent->withinStoppingDistance(); }, 5.0f))
      << "the chaser is at " << c->position().x << ", " << c->position().z;
  EXPECT_FALSE(crossed) << "walked through the wall";
  EXPECT_NEAR(c->position().x, 0.0f, 0.6f);
  EXPECT_NEAR(c->position().z, 6.0f, 0.6f);
}

// Agents meeting head on in a corridor, and a crowd converging on one point, keep apart:
// no two stand closer than their radii allow (the crowd resolves most of an overlap each
// step), and each gets there or as near as the others leave room for.
TEST(NavMesh, AgentsKeepApartHeadOnAndInAPile) {
  TestWorld w;
  std::string scene = R"([{"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [40, 40]}]}]})";
  for (int i = 0; i < 12; ++i) {
    const float x = -9.0f + 1.5f * static_cast<float>(i % 6), z = i < 6 ? -9.0f : 9.0f;
    scene += ", {\"name\": \"A" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", 0, " +
             std::to_string(z) + "], \"components\": [{\"type\": \"NavAgent\", \"speed\": 3}]}";
  }
  w.loadScene(scene + "]");
  std::vector<SceneObject*> all;
  for (int i = 0; i < 12; ++i) {
    all.push_back(w.obj("A" + std::to_string(i)));
    // The first six cross to the far side through the others; the rest head for one point.
    const Vec3 to = i < 6 ? Vec3{all.back()->position().x, 0, 9} : Vec3{0, 0, -2};
    ASSERT_TRUE(w.comp<NavAgent>("A" + std::to_string(i))->setDestination(to));
  }
  float closest = 1e9f;
  for (int f = 0; f < 600; ++f) {
    w.frames(1);
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        Vec3 d = all[i]->position() - all[j]->position();
        d.y = 0;
        closest = std::min(closest, d.magnitude());
      }
  }
  EXPECT_GT(closest, 0.7f) << "two agents of radius 0.5 stood almost on top of each other";
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(all[static_cast<std::size_t>(i)]->position().z, 9.0f, 0.3f) << i;
  for (int i = 6; i < 12; ++i) {
    Vec3 d = all[static_cast<std::size_t>(i)]->position() - Vec3{0, 0, -2};
    d.y = 0;
    EXPECT_LT(d.magnitude(), 2.5f) << i;
  }
}

TEST(NavMesh, ClosedDoorBlocksAndAnOpenOneLetsThrough) {
  TestWorld w;
  // A closed ring: the only way from inside to outside is the door in its south side.
  w.loadScene(R"([
    {"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [40, 40]}]}]},
    {"name": "N", "layer": "Walls", "position": [0, 1, 6], "components": [{"type": "BoxShape", "size": [13, 2, 1]}]},
    {"name": "E", "layer": "Walls", "position": [6, 1, 0], "components": [{"type": "BoxShape", "size": [1, 2, 13]}]},
    {"name": "W", "layer": "Walls", "position": [-6, 1, 0], "components": [{"type": "BoxShape", "size": [1, 2, 13]}]},
    {"name": "SW", "layer": "Walls", "position": [-4, 1, -6], "components": [{"type": "BoxShape", "size": [5, 2, 1]}]},
    {"name": "SE", "layer": "Walls", "position": [4, 1, -6], "components": [{"type": "BoxShape", "size": [5, 2, 1]}]},
    {"name": "Door", "position": [0, 1, -6], "components": [{"type": "NavObstacle", "size": [3.2, 2, 1]}]},
    {"name": "A", "position": [0, 0, 0], "components": [{"type": "NavAgent", "speed": 5}]}
  ])");
  auto* agent = w.comp<NavAgent>("A");
  auto* door = w.comp<NavObstacle>("Door");
  auto* world = &NavWorld::of(*w.engine);
  std::vector<Vec3> corners;
  const Vec3 outside{0, 0, -15};

  ASSERT_TRUE(agent->setDestination(outside));
  w.run(4);
  EXPECT_GT(w.obj("A")->position().z, -5.5f) << "went through the closed door";
  EXPECT_GT(agent->remainingDistance(), 5.0f);

  door->unblock();  // opened
  w.frames(1);
  ASSERT_TRUE(world->findPath({0, 0, 0}, outside, corners));
  EXPECT_NEAR(corners.back().z, -15.0f, 0.5f);
  ASSERT_TRUE(agent->setDestination(outside));
  ASSERT_TRUE(w.runUntil([&] { return agent->hasPath() && agent->remainingDistance() <= 0.01f; }, 10));

  door->block();  // closed behind it: no way back in
  agent->stoppingDistance = 0.5f;
  ASSERT_TRUE(agent->setDestination({0, 0, 0}));
  // It goes as near as it can, round the outside of the ring, never in through the door.
  bool cameIn = false;
  for (int i = 0; i < 240; ++i) {
    w.frames(1);
    const Vec3 p = w.obj("A")->position();
    cameIn = cameIn || (std::fabs(p.x) < 5.5f && std::fabs(p.z) < 5.5f);
  }
  EXPECT_FALSE(cameIn) << "went in through the closed door";
  EXPECT_GT(agent->remainingDistance(), 5.0f);
}

TEST(NavMesh, SurfaceSettingsAndFilesAreCheckedAtLoad) {
  TestWorld w;
  struct Case {
    const char* fields;
    const char* message;
  } cases[] = {
      {R"("blockingLayers": ["Wals"])", "unknown layer \"Wals\""},
      {R"("bakedMesh": "../x.navmesh")", "no folder"},
      {R"("bakedMesh": "Level1.json")", ".navmesh"},
  };
  for (const auto& c : cases) {
    LoadReport r;
    auto scene = w.parse(std::string(R"([{"name": "F", "components": [{"type": "NavSurface", "areas": [{"size": [4, 4]}], )") +
                             c.fields + "}]}]",
                         r);
    EXPECT_FALSE(scene) << c.fields;
    EXPECT_NE(r.str().find(c.message), std::string::npos) << r.str();
  }
}

TEST(NavMesh, BakedDataRoundTripsAndDamageIsRefused) {
  TestWorld w;
  w.loadScene(std::string(R"([{"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [40, 40]}]}]},)") +
              kWall + "]");
  auto* world = &NavWorld::of(*w.engine);
  const NavBakedData baked = world->bakeFromScene();
  ASSERT_FALSE(baked.layers.empty());
  const auto bytes = baked.serialize();
  EXPECT_EQ(world->bakeFromScene().serialize(), bytes) << "a bake is not reproducible";
  NavBakedData back;
  std::string why;
  ASSERT_TRUE(NavBakedData::parse(bytes, back, why)) << why;
  EXPECT_EQ(back.serialize(), bytes);
  std::string error;
  EXPECT_TRUE(NavMesh::build(back, error)) << error;

  auto flipped = bytes;
  flipped[flipped.size() / 2] ^= 0x40;
  EXPECT_FALSE(NavBakedData::parse(flipped, back, why));
  EXPECT_NE(why.find("damaged"), std::string::npos);
  EXPECT_FALSE(NavBakedData::parse({bytes.begin(), bytes.begin() + 40}, back, why));
  EXPECT_FALSE(NavBakedData::parse({}, back, why));
}

}  // namespace
