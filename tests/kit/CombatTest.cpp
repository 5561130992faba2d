/*
 * Plays short fights between a hero and a soldier and checks the health, events and tags they
 * leave behind. A test writes its scene as text through scene(), loads it into a fresh KitWorld,
 * then taps the hero's buttons or lets the soldier act while the engine steps. Listeners are added
 * before the frames they watch, since they collect blows, deaths and shots as these happen. The
 * last test has no fighters and launches an arrow directly.
 */
#include <gtest/gtest.h>

#include "kit/KitWorld.h"
#include "platform/kit/ArrowProjectile.h"

using namespace kalkan;
using kalkan::test::KitWorld;

namespace {

// The soldiers text must hold at least one object, because a comma is always written before it;
// heroExtra becomes extra PlayerCharacter fields and may be empty.
std::string scene(const std::string& soldiers, const std::string& heroExtra = "") {
  return "[" + KitWorld::floor() + ", " + KitWorld::hero("[0, 0, 0]", heroExtra) + ", " + soldiers + "]";
}

}  // namespace

TEST(KitCombat, SoldierToldToChaseReachesTheHeroAndHurtsIt) {
  KitWorld w;
  // Far outside its own sight: it only comes because it is told to.
  w.loadScene(scene(KitWorld::soldier("S", "[0, 0, 40]",
                                      R"("currentTarget": "Hero", "maxDetectDistance": 5, "minDetectDistance": 1,
                                         "loseTargetDistance": 150, "attackDamage": 10, "attackRange": 1.8,
                                         "attackCooldown": 1.0)")));
  std::vector<std::pair<double, float>> blows;
  // An entry pairs the time with the health left, so one list shows both the damage and the rhythm
  // of the blows.
  w.heroChar().onChangeHealth.addListener([&](float h) { blows.push_back({w.now(), h}); });

  // At the NavAgent speed of 3.5 the 38.2 units to striking range take about 11 seconds, well
  // inside the limit of 20.
  ASSERT_TRUE(w.runUntil([&] { return !blows.empty(); }, 20.0f)) << "the soldier never struck";
  Vec3 gap = w.obj("S")->position() - w.obj("Hero")->position();
  gap.y = 0;
  EXPECT_LE(gap.magnitude(), 1.8f + 0.01f);
  EXPECT_FLOAT_EQ(blows[0].second, 90.0f);
  EXPECT_EQ(w.ai("S").mind(), MeleeSoldierAI::Mind::Attack);

  // Blows come once per cooldown: 3.05 more seconds bring exactly three more.
  w.run(3.05f);
  ASSERT_EQ(blows.size(), 4u);
  for (std::size_t i = 1; i < blows.size(); ++i) EXPECT_NEAR(blows[i].first - blows[i - 1].first, 1.0, 0.11);
  EXPECT_FLOAT_EQ(w.heroChar().getCurrentHealth(), 60.0f);
}

TEST(KitCombat, ShieldDefenceCutsEachBlow) {
  struct Case {
    int shield;
    // Health lost to one blow of 20: with shield 33 the hero loses 15, so 5 is held back. A shield
    // of -1 means none is added.
    float taken;
  } cases[] = {{-1, 20.0f}, {29, 19.0f}, {33, 15.0f}, {3, 13.0f}};
  for (const auto& c : cases) {
    KitWorld w;
    // The long cooldown leaves room for a single blow in the half second that is run.
    w.loadScene(scene(KitWorld::soldier("S", "[0, 0, 1]", R"("attackDamage": 20, "attackCooldown": 100)")));
    if (c.shield >= 0) {
      w.heroItems().addItem(c.shield, 1, true);
      ASSERT_EQ(w.heroItems().equippedId(ItemManager::kShieldArea), c.shield);
    }
    w.run(0.5f);
    EXPECT_FLOAT_EQ(w.heroChar().getCurrentHealth(), 100.0f - c.taken) << "shield " << c.shield;
  }
}

TEST(KitCombat, HeroStrikesKillTheSoldierWithOneDeathEvent) {
  KitWorld w;
  // A harmless soldier right in front of the hero.
  w.loadScene(scene(KitWorld::soldier("S", "[0, 0, 1.5]", R"("maxHealth": 60, "attackDamage": 0)")));
  w.arm(23);  // 30 damage
  int deaths = 0;
  SceneObject* dead = nullptr;
  w.ai("S").onDead.addListener([&](SceneObject* o) {
    ++deaths;
    dead = o;
  });

  w.tapButton("RB");
  EXPECT_FLOAT_EQ(w.ai("S").getCurrentHealth(), 30.0f);
  // Inside the cooldown a second tap swings nothing.
  w.tapButton("RT");
  EXPECT_FLOAT_EQ(w.ai("S").getCurrentHealth(), 30.0f);
  w.run(0.5f);
  w.tapButton("RT");
  EXPECT_TRUE(w.ai("S").isDead());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(dead, w.obj("S"));

  // The body stays, out of the "Enemy" searches, and further blows change nothing.
  w.run(0.6f);
  // The 0.6 seconds before this tap exceed the 0.5 that let the second strike through, so the
  // cooldown is not what keeps the count at one.
  w.tapButton("RB");
  w.run(2.0f);
  EXPECT_EQ(deaths, 1);
  ASSERT_NE(w.obj("S"), nullptr);
  EXPECT_EQ(w.obj("S")->tag(), "Untagged");
  EXPECT_EQ(w.ai("S").mind(), MeleeSoldierAI::Mind::Dead);
}

TEST(KitCombat, StrikesReachOnlyFoesCloseInFront) {
  // The hero stands at the origin facing +Z. A foe 2 units ahead is hit but one 2 units to the
  // side is not, so the angle decides there; 3 units ahead is too far, and 1.5 behind fails
  // although it is near.
  struct Case {
    const char* pos;
    bool hit;
  } cases[] = {{"[0, 0, 2]", true}, {"[1, 0, 1]", true}, {"[0, 0, -1.5]", false}, {"[0, 0, 3]", false},
               {"[2, 0, 0]", false}};
  for (const auto& c : cases) {
    KitWorld w;
    // With both detect distances at 0 the soldier does not come for the hero, so the strike meets
    // it at the listed position.
    w.loadScene(scene(KitWorld::soldier("S", c.pos, R"("attackDamage": 0, "minDetectDistance": 0, "maxDetectDistance": 0)")));
    w.arm(23);
    w.tapButton("RB");
    EXPECT_EQ(w.ai("S").getCurrentHealth() < 100.0f, c.hit) << c.pos;
  }
}

TEST(KitCombat, ArrowShotWhileAimingHitsTheSoldier) {
  KitWorld w;
  w.loadScene(scene(KitWorld::soldier("S", "[0, 0, 15]", R"("attackDamage": 0, "maxDetectDistance": 0, "minDetectDistance": 0)")));
  w.arm(20);  // the short bow, 40 damage
  int shots = 0;
  w.heroChar().onShoot.addListener([&] { ++shots; });

  // Without arrows, or without aiming, the bow does nothing.
  w.tapButton("RB");
  // LT stays down for the rest of the test: the tap before had neither aim nor arrows, the next
  // one has aim but no arrows.
  w.input().setButtonDown("LT");
  w.tapButton("RB");
  EXPECT_EQ(shots, 0);
  EXPECT_TRUE(w.engine->findWithTag("Arrow").empty());

  w.heroItems().addItem(21, 5, false);
  w.run(0.6f);
  w.tapButton("RB");
  EXPECT_EQ(shots, 1);
  ASSERT_EQ(w.engine->findWithTag("Arrow").size(), 1u);
  EXPECT_EQ(w.heroItems().findItem(21)->amount, 4);

  // The arrow also goes when its range ends, so the health below is what proves the hit: 100 - 40
  // = 60.
  ASSERT_TRUE(w.runUntil([&] { return w.engine->findWithTag("Arrow").empty(); }, 3.0f));
  EXPECT_FLOAT_EQ(w.ai("S").getCurrentHealth(), 60.0f);
  // Struck from afar, the soldier turns on the shooter.
  EXPECT_EQ(w.ai("S").getCurrentTarget(), w.obj("Hero"));
}

TEST(KitCombat, ArrowThatMissesFliesItsRangeAndGoes) {
  KitWorld w;
  w.loadScene("[" + KitWorld::floor() + "]");
  ArrowProjectile::Shot shot;
  shot.origin = {0, 1, 0};
  shot.direction = {1, 0, 0};
  shot.speed = 30;
  shot.range = 10;
  ASSERT_NE(ArrowProjectile::launch(*w.engine, shot), nullptr);
  // A shot without a direction is refused, and the count of one arrow below shows that it left no
  // object behind.
  shot.direction = {0, 0, 0};
  EXPECT_EQ(ArrowProjectile::launch(*w.engine, shot), nullptr);
  w.run(0.2f);
  ASSERT_EQ(w.engine->findWithTag("Arrow").size(), 1u);
  // 0.2 seconds at speed 30 is 6 units; the margin of 0.6 is 0.02 seconds of flight.
  EXPECT_NEAR(w.engine->findWithTag("Arrow")[0]->position().x, 6.0f, 0.6f);
  // Half a second has now passed, and the range of 10 is used up after a third of a second.
  w.run(0.3f);
  EXPECT_TRUE(w.engine->findWithTag("Arrow").empty());
}
