/*
 * Checks how the two companions, Bot and Wolf, choose between idling, following the hero, chasing
 * a foe and striking it. Scenes are joined from small JSON builders with the companion at the
 * origin, so a position on one axis is also a distance from it. Field loads such a scene and lets
 * 1.5 s pass; a test then reads the companion's mode, its destination and its hit box. Four of the
 * six tests run the same checks on both kinds, while the death and arrow tests use the Bot alone.
 */
#include <gtest/gtest.h>

#include "encounters/Bot.h"
#include "encounters/Wolf.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/kit/HealthController.h"
#include "platform/kit/HitBox.h"
#include "platform/nav/NavAgent.h"
#include "progression/ProgressionWorld.h"
#include "progression/Silah.h"

using namespace kalkan;
using kalkan::test::ProgressionWorld;

namespace {

std::string hero(const std::string& pos) {
  return R"({"name": "Hero", "tag": "Player", "position": )" + pos +
         R"(, "components": [{"type": "PlayerCharacter"}, {"type": "PlayerInputController"}, {"type": "ItemManager"}]})";
}
std::string enemy(const std::string& name, const std::string& pos) {
  return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": )" + pos +
         R"(, "components": [{"type": "HealthController", "maxHealth": 100},
            {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]})";
}
// Two components without enclosing brackets, to be spliced at the end of a component list. The box
// reaches from z = 0 to 1.6 in front of its owner, so it overlaps a foe standing at 1.5 with
// radius 0.4, and it starts disabled: only a strike may turn it on.
std::string hitBox() {
  return R"({"type": "BoxShape", "enabled": false, "isTrigger": true, "size": [1.2, 2, 1.6], "center": [0, 1, 0.8]},
            {"type": "HitBox", "damage": 25})";
}
// The agent has speed 0, so the tests tell where the bot is headed from its destination and not
// from its position.
std::string bot() {
  return R"({"name": "Bot", "components": [
    {"type": "Bot", "range": 2, "range2": 5, "rangeOfTheView": 10, "maxHealth": 20, "blood": "@Blood"},
    {"type": "ClipPlayer", "clips": [{"name": "Idle", "length": 1, "repeat": "Loop", "default": true},
      {"name": "Run", "length": 1, "repeat": "Loop"}, {"name": "Attack", "length": 0.95},
      {"name": "Dead", "length": 1, "repeat": "HoldLast"}]},
    {"type": "NavAgent", "speed": 0}, )" +
         hitBox() + "]}";
}
// The same ranges as the bot, but animated by a trigger graph. Its transitions start from Any, so
// a trigger can change the state whatever is playing.
std::string wolf() {
  return R"({"name": "Wolf", "components": [
    {"type": "Wolf", "range": 2, "range2": 5, "rangeOfTheView": 10},
    {"type": "Animator", "graph": {"states": [{"name": "Idle", "length": 2, "loop": true}, {"name": "Run", "loop": true},
      {"name": "Attack", "length": 0.95}], "transitions": [
      {"from": "Any", "to": "Attack", "trigger": "Attack"}, {"from": "Any", "to": "Run", "trigger": "Run"},
      {"from": "Any", "to": "Idle", "trigger": "Idle"}]}},
    {"type": "NavAgent", "speed": 0}, )" +
         hitBox() + "]}";
}
const char* kFloor = R"({"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [200, 200]}]}]})";

struct Field {
  explicit Field(const std::string& companion, const std::string& heroAt, const std::string& others = "") {
    // The comma before the extra objects is added only when there are some, which keeps the JSON
    // array valid.
    w.loadScene(std::string("[") + kFloor + ", " + hero(heroAt) + ", " + companion + (others.empty() ? "" : ", ") +
                others + "]");
    w.run(1.5f);  // the first search and five ticks
  }
  // What the companion does now: "idle", "run" or "attack".
  std::string mode(const char* who) {
    // The bot has a ClipPlayer and the wolf has none, so this lookup decides which animation
    // system to read.
    if (auto* a = w.comp<ClipPlayer>(who)) {
      // While two clips blend, more than one is playing; the weight above 0.5 picks the dominant
      // one.
      for (const auto& s : a->states())
        if (s.playing && s.weight > 0.5f) return s.name == "Idle" ? "idle" : s.name == "Run" ? "run" : s.name == "Attack" ? "attack" : s.name;
      return "none";
    }
    auto* an = w.comp<Animator>(who);
    // A trigger still waiting to be consumed counts as much as the state already entered, so the
    // answer holds in the frames between the two.
    for (const char* t : {"Attack", "Run", "Idle"})
      if (an->getTrigger(t) || an->currentState().isName(t)) return t == std::string("Idle") ? "idle" : t == std::string("Run") ? "run" : "attack";
    return "none";
  }
  Vec3 destination(const char* who) { return w.comp<NavAgent>(who)->destination(); }
  bool boxOn(const char* who) { return w.comp<Companion>(who)->hitBoxOn(); }
  ProgressionWorld w;
};

}  // namespace

TEST(Companions, IdleFollowChaseAndAttackAtTheirDistances) {
  for (const char* who : {"Bot", "Wolf"}) {
    SCOPED_TRACE(who);
    const std::string c = std::string(who) == "Bot" ? bot() : wolf();
    // The cases straddle the limits 2, 5 and 10: a foe at 1.5 is struck, one at 4 is chased and
    // one at 12 is not seen. Without a foe in sight the hero decides, being left alone at 3 and
    // followed at 8.
    struct Case {
      std::string heroAt, enemies, mode;
      bool toHero;
    } cases[] = {
        {"[3, 0, 0]", "", "idle", false},
        {"[8, 0, 0]", "", "run", true},
        {"[3, 0, 0]", enemy("Foe", "[0, 0, 4]"), "run", false},
        {"[3, 0, 0]", enemy("Foe", "[0, 0, 1.5]"), "attack", false},
        {"[8, 0, 0]", enemy("Foe", "[0, 0, 12]"), "run", true},  // out of sight: follow the player
        {"[3, 0, 0]", enemy("Foe", "[0, 0, 12]"), "idle", false},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(k.heroAt + " " + k.enemies);
      Field f(c, k.heroAt, k.enemies);
      EXPECT_EQ(f.mode(who), k.mode);
      // The one running case that does not head for the hero has its foe at (0, 0, 4), hence the
      // fixed goal.
      const Vec3 goal = k.toHero ? f.w.obj("Hero")->position() : Vec3{0, 0, 4};
      if (k.mode == "run") {
        EXPECT_NEAR(distance(f.destination(who), goal), 0.0f, 1e-3f);
      }
    }
  }
}

TEST(Companions, TheHitBoxComesOnPastNinetyPercentOfTheStrike) {
  for (const char* who : {"Bot", "Wolf"}) {
    SCOPED_TRACE(who);
    Field f(std::string(who) == "Bot" ? bot() : wolf(), "[3, 0, 0]", enemy("Foe", "[0, 0, 1.5]"));
    EXPECT_FALSE(f.boxOn(who));
    // Ninety percent of 0.95 s is 0.855 s, so the box must still be off at 0.8 s and on 0.15 s
    // later.
    f.w.run(0.3f);  // 0.8 s into a 0.95 s strike
    EXPECT_FALSE(f.boxOn(who));
    EXPECT_FALSE(f.w.comp<Companion>(who)->impacted);
    f.w.run(0.15f);
    EXPECT_TRUE(f.boxOn(who));
    EXPECT_TRUE(f.w.comp<Companion>(who)->impacted);
    f.w.run(0.1f);
    // 100 health less one blow of 25; a second hit from the same strike would leave 50.
    EXPECT_EQ(f.w.comp<HealthController>("Foe")->getCurrentHealth(), 75.0f) << "one blow per strike";
    EXPECT_EQ(f.w.comp<HitBox>(who)->hits(), 1);
    // It faces the foe on the level.
    EXPECT_NEAR(f.w.obj(who)->forward().z, 1.0f, 1e-3f);
  }
}

TEST(Companions, ASwimmingPlayerIsWaitedForOnlyWithAnEnemyRemembered) {
  for (const char* who : {"Bot", "Wolf"}) {
    SCOPED_TRACE(who);
    const std::string c = std::string(who) == "Bot" ? bot() : wolf();
    {
      // The foe at 12 lies beyond the view of 10, so it is not chased, yet its presence makes the
      // companion wait instead of following the swimmer.
      Field f(c, "[20, 0, 0]", enemy("Foe", "[0, 0, 12]"));
      Silah::Swimmming = true;
      f.w.run(0.5f);
      EXPECT_EQ(f.mode(who), "idle");
    }
    // Same hero and same flag without a foe: the companion goes on towards the hero at x = 20.
    Field f(c, "[20, 0, 0]");
    Silah::Swimmming = true;
    f.w.run(0.5f);
    EXPECT_EQ(f.mode(who), "run");
    EXPECT_NEAR(f.destination(who).x, 20.0f, 1e-3f);
  }
}

TEST(Companions, ABotHitAtTwentyHealthBleedsOnceAndDiesAtTheNextTick) {
  ProgressionWorld w;
  // The bot names "@Blood" as its blood, so the template has to be registered before the hit
  // spawns a copy.
  w.addTemplate("Blood", R"({"name": "Blood"})");
  w.loadScene(std::string("[") + kFloor + ", " + hero("[3, 0, 0]") + ", " + bot() + ", " + enemy("Foe", "[0, 0, 8]") + "]");
  w.run(1.05f);
  auto* b = w.comp<Bot>("Bot");
  // 30 damage against 20 health must end at exactly 0, not at -10. Death is reported at once,
  // while the clip and the halt follow only when the scene runs on.
  b->getHit(30);
  EXPECT_EQ(b->health, 0.0f);
  EXPECT_TRUE(b->isDead());
  int blood = 0;
  for (SceneObject* r : w.engine->roots()) blood += r->name() == "Blood";
  EXPECT_EQ(blood, 1);
  EXPECT_NEAR(distance(b->kan, {0.1f, 5.0f / 6.0f, 0.2f}), 0.0f, 1e-4f);
  w.run(0.1f);
  EXPECT_TRUE(w.comp<ClipPlayer>("Bot")->isPlaying("Dead"));
  EXPECT_TRUE(w.comp<NavAgent>("Bot")->halted());
  // 1.2 s after the hit, both the 1 s death clip and the one second of the blood are over.
  w.run(1.1f);
  EXPECT_EQ(w.obj("Bot"), nullptr) << "gone once the death clip is nearly played";
  blood = 0;
  for (SceneObject* r : w.engine->roots()) blood += r->name() == "Blood";
  EXPECT_EQ(blood, 0) << "the blood goes after a second";
}

// The remembered enemy is destroyed between two searches: the ticks follow the player
// as with no enemy until the next search finds the other one.
TEST(Companions, ARemovedRememberedEnemyIsNeverTouched) {
  for (const char* who : {"Bot", "Wolf"}) {
    SCOPED_TRACE(who);
    Field f(std::string(who) == "Bot" ? bot() : wolf(), "[8, 0, 0]",
            enemy("Near", "[0, 0, 4]") + ", " + enemy("Far", "[0, 0, -6]"));
    ASSERT_EQ(f.mode(who), "run");
    // Near is the closer of the two, at 4 against 6, and so the one being chased when it is
    // destroyed.
    f.w.engine->destroy(f.w.obj("Near"));
    f.w.run(0.3f);
    EXPECT_EQ(f.mode(who), "run");
    EXPECT_NEAR(distance(f.destination(who), {8, 0, 0}), 0.0f, 1e-3f) << "following the player";
    f.w.run(2.8f);  // the next search
    EXPECT_NEAR(distance(f.destination(who), {0, 0, -6}), 0.0f, 1e-3f);
  }
}

TEST(Companions, ArrowsThatTouchACompanionAreSwallowed) {
  Field f(bot(), "[3, 0, 0]");
  // Arrow and Stone both lie inside the bot's capsule and are both triggers; only the tag differs,
  // so the stone shows that the tag decides.
  f.w.loadScene(std::string("[") + kFloor + ", " + hero("[3, 0, 0]") + R"(,
    {"name": "Bot", "components": [{"type": "Bot"}, {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]},
    {"name": "Arrow", "tag": "Arrow", "position": [0, 1, 0], "components": [{"type": "BallShape", "radius": 0.1, "isTrigger": true}]},
    {"name": "Stone", "position": [0, 1, 0.2], "components": [{"type": "BallShape", "radius": 0.1, "isTrigger": true}]}])");
  f.w.run(0.1f);
  EXPECT_EQ(f.w.obj("Arrow"), nullptr);
  EXPECT_NE(f.w.obj("Stone"), nullptr);
}
