/*
 * Tests the hero's lock on a foe, the bar that shows that foe's health, and the layout change for
 * nearly square screens. The lock stores the foe and a "see" flag, and the bar picks them up on
 * its own ticks, a quarter of a second apart and starting at 1 s. A test therefore calls the lock
 * first and then runs the world past a tick before it reads the bar. The layout test needs neither
 * and builds its own world for each screen size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "encounters/DusmanaBak.h"
#include "encounters/EnemyCan.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/ui/ScreenRect.h"
#include "platform/scene/Screen.h"
#include "support/GameWorld.h"

using namespace kalkan;
using kalkan::test::GameWorld;

namespace {

// The hero at the origin facing +Z, one foe ("Foe") placed by the test, and the enemy
// bar: HUD/Bar (the root, hidden) with its Fill.
class Targeting : public ::testing::Test {
 protected:
  // Without the lock the scene still holds the bar, so the bar's handling of a missing DusmanaBak
  // can be tested.
  void load(const std::string& foePos, bool withLock = true) {
    std::string lock = withLock ? R"(, {"type": "DusmanaBak"})" : "";
    w.loadScene(R"([
      {"name": "Player", "tag": "Player", "components": [{"type": "PlayerCharacter"})" + lock + R"(]},
      {"name": "Foe", "tag": "Enemy", "position": )" + foePos + R"(, "components": [
        {"type": "HealthController", "maxHealth": 120}]},
      {"name": "HUD", "components": [{"type": "EnemyCan", "canbar": "HUD/Bar/Fill#Image", "Enemmi": "HUD/Bar"}],
       "children": [{"name": "Bar", "active": false, "components": [{"type": "ScreenRect"}],
                     "children": [{"name": "Fill", "components": [{"type": "Image"}]}]}]}])");
  }
  DusmanaBak& lock() { return *w.comp<DusmanaBak>("Player"); }
  EnemyCan& bar() { return *w.comp<EnemyCan>("HUD"); }
  // The health share shows as the x scale of the fill: 1 is full and 0 is empty.
  float fill() { return w.obj("HUD/Bar/Fill")->localScale().x; }
  // Runs to just after the display tick at `t` seconds of the scene (ticks at 1, 1.25, ...).
  void runToTick(double t) { w.runUntil([&] { return w.now() >= t + 0.01; }, 30); }

  GameWorld w;
};

TEST_F(Targeting, LockIsInclusiveAtRangeAndKeepsTheFoeWhenItLeaves) {
  // A 3-4-5 triangle, so the direction to the foe is (3/5, 0, 4/5), the (0.6, 0, 0.8) checked
  // below.
  load("[3, 0, 4]");  // exactly 5 away
  lock().DusmanaBaksin();
  EXPECT_TRUE(lock().see);
  EXPECT_EQ(lock().Dusman.get(), w.obj("Foe"));
  // Turned to face it, at its own height.
  Vec3 f = w.obj("Player")->forward();
  EXPECT_NEAR(f.x, 0.6f, 1e-4);
  EXPECT_NEAR(f.z, 0.8f, 1e-4);
  EXPECT_NEAR(f.y, 0.0f, 1e-4);

  // 0.01 beyond the range of 5: "see" drops, but the foe stays stored, so code that reads Dusman
  // must look at "see" too.
  w.obj("Foe")->setPosition({0, 0, 5.01f});
  lock().DusmanaBaksin();
  EXPECT_FALSE(lock().see);
  EXPECT_EQ(lock().Dusman.get(), w.obj("Foe"));  // not cleared
}

TEST_F(Targeting, TheSaddleLockDoesNotTurnAndADeadHeroLocksNothing) {
  load("[4, 0, 0]");
  // The foe stands to the side on +X, so a lock that turned the hero would change its +Z heading.
  lock().HorseEnemyHealthShow();
  EXPECT_TRUE(lock().see);
  EXPECT_NEAR(w.obj("Player")->forward().z, 1.0f, 1e-4);

  // Cleared by hand, because the lock keeps its last foe and a leftover would look like a new
  // lock.
  lock().see = false;
  lock().Dusman.reset();
  w.comp<PlayerCharacter>("Player")->damage(1e9f);
  lock().DusmanaBaksin();
  EXPECT_FALSE(lock().see);
  EXPECT_FALSE(lock().Dusman);
}

TEST_F(Targeting, TheBarShowsOneTickAfterANewLockAndScalesToTheFoesHealth) {
  load("[0, 0, 2]");
  // 30 of 120 gives the 0.25 expected below. The fill is already right on the first tick after the
  // lock, while the bar itself appears one tick later.
  w.comp<HealthController>("Foe")->setCurrentHealth(30);
  runToTick(1.0);
  EXPECT_FALSE(w.active("HUD/Bar"));
  lock().DusmanaBaksin();
  runToTick(1.25);
  EXPECT_FALSE(w.active("HUD/Bar")) << "the first tick uses the previous tick's foe, none";
  EXPECT_FLOAT_EQ(fill(), 0.25f);
  runToTick(1.5);
  EXPECT_TRUE(w.active("HUD/Bar"));

  // Gone from the scene: the next tick hides the bar and empties it.
  w.engine->destroy(w.obj("Foe"));
  runToTick(1.75);
  EXPECT_FALSE(w.active("HUD/Bar"));
  EXPECT_FLOAT_EQ(fill(), 0.0f);
  EXPECT_FLOAT_EQ(bar().healthPercentage, 0.0f);
}

TEST_F(Targeting, WithoutALockTheBarStaysHiddenAndSaysSoOnce) {
  load("[0, 0, 2]", false);
  // Shown by hand first, so that the check proves the bar gets hidden. Five ticks pass by 2 s, yet
  // the message must appear once.
  w.obj("HUD/Bar")->setActive(true);
  runToTick(2.0);
  EXPECT_FALSE(w.active("HUD/Bar"));
  EXPECT_EQ(w.log().count("no DusmanaBak in the scene"), 1u);
}

TEST(RectTrans, NearlySquareScreensStretchThePanelAndMoveTheJoystickAndEnemyDisplay) {
  struct Case {
    int width, height;
    bool rearranged;
  };
  // Width over height is 1.33, 1.51 and 1.78, so the limit lies somewhere between the last two.
  for (const Case c : {Case{1024, 768, true}, Case{1510, 1000, true}, Case{1920, 1080, false}}) {
    GameWorld w;
    // The size is set before the scene loads, so the layout finds it when it starts.
    w.engine->module<Screen>().setSize(c.width, c.height);
    w.loadScene(R"([{"name": "Canvas", "components": [{"type": "ScreenRect"}], "children": [
      {"name": "Controls", "components": [
        {"type": "ScreenRect", "anchorMin": [0.2, 0.2], "anchorMax": [0.8, 0.8], "size": [10, 10]},
        {"type": "RectTrans", "Enemy": "Canvas/EnemyDisplay"}],
       "children": [{"name": "Analog", "components": [{"type": "ScreenRect", "anchoredPosition": [5, 5]}]}]},
      {"name": "EnemyDisplay", "components": [{"type": "ScreenRect", "anchoredPosition": [7, 7]}]}]}])");
    auto* panel = w.comp<ScreenRect>("Canvas/Controls");
    auto* analog = w.comp<ScreenRect>("Canvas/Controls/Analog");
    auto* enemy = w.comp<ScreenRect>("Canvas/EnemyDisplay");
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    if (c.rearranged) {
      EXPECT_EQ(panel->anchorMin(), (Vec2{0, 0}));
      EXPECT_EQ(panel->anchorMax(), (Vec2{1, 1}));
      // With the anchors at the parent's corners, zero offsets make the panel cover its parent
      // exactly.
      EXPECT_EQ(panel->offsetMin(), (Vec2{0, 0}));
      EXPECT_EQ(panel->offsetMax(), (Vec2{0, 0}));
      EXPECT_EQ(analog->anchoredPosition(), (Vec2{100, 0}));
      EXPECT_EQ(enemy->anchoredPosition(), (Vec2{0, -100}));
    } else {
      EXPECT_EQ(panel->anchorMin(), (Vec2{0.2f, 0.2f}));
      EXPECT_EQ(analog->anchoredPosition(), (Vec2{5, 5}));
      EXPECT_EQ(enemy->anchoredPosition(), (Vec2{7, 7}));
    }
  }
}

}  // namespace
