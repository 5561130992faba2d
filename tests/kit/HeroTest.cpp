/*
 * Drives the hero through virtual input and direct calls and checks movement, input locking,
 * health limits, HUD messages and the camera. Input set on the world stays in force until it is
 * changed, so a test sets the stick, runs some time and then reads positions. The health test
 * needs no frames, as its calls take effect at once. The camera test links the parts: a drag turns
 * the camera, and the stick is then read relative to that turn.
 */
#include <gtest/gtest.h>

#include "kit/KitWorld.h"
#include "platform/kit/CameraStateList.h"
#include "platform/kit/HudMessage.h"
#include "platform/kit/ThirdPersonCamera.h"
#include "platform/ui/Text.h"

using namespace kalkan;
using kalkan::test::KitWorld;

TEST(KitHero, JoystickMovesAndTurnsTheHero) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero("[0, 0, 0]", R"("moveSpeed": 4)") + "]");
  w.input().setJoystick({1, 0});
  w.run(1.0f);
  Vec3 p = w.obj("Hero")->position();
  EXPECT_NEAR(p.x, 4.0f, 0.1f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_NEAR(normalizeAngle(w.obj("Hero")->eulerAngles().y), 90.0f, 0.5f);
  // Diagonal input is not faster than straight input.
  w.input().setJoystick({1, 1});
  // The stick vector (1, 1) is about 1.41 long; taken as it is, it would carry the hero 5.66 units
  // in this second instead of 4. The distance is measured from p, where the first run ended.
  w.run(1.0f);
  EXPECT_NEAR(distance(w.obj("Hero")->position(), p), 4.0f, 0.1f);
}

TEST(KitHero, LockedDisabledOrDeadHeroNeitherMovesNorStrikes) {
  enum Stop { Locked, Disabled, Dead };
  for (Stop stop : {Locked, Disabled, Dead}) {
    KitWorld w;
    w.loadScene("[" + KitWorld::floor() + ", " + KitWorld::hero() + ", " +
                KitWorld::soldier("S", "[0, 0, 1.5]", R"("attackDamage": 0)") + "]");
    w.arm(23);
    auto* pic = w.comp<PlayerInputController>("Hero");
    if (stop == Locked) pic->lockInput();
    if (stop == Disabled) pic->setEnabled(false);
    if (stop == Dead) w.heroChar().damage(1000);
    // The stick is held and the strike tapped in the same stopped state, so one pass checks both;
    // the soldier at 1.5 would lose health if the blow went through.
    w.input().setJoystick({0, 1});
    w.run(0.5f);
    w.tapButton("RB");
    EXPECT_FLOAT_EQ(w.obj("Hero")->position().z, 0.0f) << "case " << stop;
    EXPECT_FLOAT_EQ(w.ai("S").getCurrentHealth(), 100.0f) << "case " << stop;
    if (stop == Locked) {
      EXPECT_TRUE(pic->isInputLocked());
      pic->unlockInput();
      // The stick is released first so that the hero strikes from where it stands. One blow of
      // weapon 23 takes 30, leaving 70.
      w.input().setJoystick({0, 0});
      w.tapButton("RB");
      EXPECT_FLOAT_EQ(w.ai("S").getCurrentHealth(), 70.0f);
      w.input().setJoystick({0, 1});
      w.run(0.5f);
      EXPECT_GT(w.obj("Hero")->position().z, 1.5f);
    }
  }
}

TEST(KitHero, HealthStaysInRangeAndDeathFiresOncePerDeath) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero() + "]");
  PlayerCharacter& h = w.heroChar();
  int deaths = 0;
  std::vector<float> seen;
  h.onDead.addListener([&](SceneObject*) { ++deaths; });
  h.onChangeHealth.addListener([&](float v) { seen.push_back(v); });
  h.damage(30);
  h.heal(500);
  h.damage(std::nanf(""));
  h.damage(-5);
  h.setCurrentHealth(std::numeric_limits<float>::infinity());
  // Two changes are reported: 100 - 30 = 70, then a heal of 500 cut off at the maximum of 100. The
  // NaN, the negative damage and the infinity raise no event.
  EXPECT_EQ(seen, (std::vector<float>{70, 100}));
  h.damage(250);
  h.damage(10);
  h.heal(50);  // the dead are not healed
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(h.isDead());
  EXPECT_FLOAT_EQ(h.getCurrentHealth(), 0.0f);
  // Unlike heal(), setting the health directly works on a dead hero, and the next death then
  // counts as a new one.
  h.setCurrentHealth(40);  // brought back
  h.damage(40);
  EXPECT_EQ(deaths, 2);
  // The maximum never drops below 1, so healthFraction() has no zero to divide by.
  h.setMaxHealth(0);
  EXPECT_EQ(h.getMaxHealth(), 1);
  h.setMaxHealth(250);
  h.resetHealth();
  // Lowering the maximum pulls the current health down with it: 250 becomes 120, and the fraction
  // is 1 again.
  h.setMaxHealth(120);
  EXPECT_FLOAT_EQ(h.getCurrentHealth(), 120.0f);
  EXPECT_FLOAT_EQ(h.healthFraction(), 1.0f);
}

TEST(KitHero, MessageShowsForItsTimeEvenWhilePaused) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero() + R"(,
    {"name": "HUD", "components": [{"type": "HudMessage", "label": "HUD/Line"}], "children": [
      {"name": "Line", "active": false, "components": [{"type": "Text"}]}]}])");
  auto* pic = w.comp<PlayerInputController>("Hero");
  pic->showMessage("Health is Full", 2.0f);
  HudMessage& hud = pic->messageDisplay();
  EXPECT_EQ(&hud, w.comp<HudMessage>("HUD")) << "the scene's display, though it was not set";
  EXPECT_EQ(hud.currentMessage(), "Health is Full");
  EXPECT_EQ(w.comp<Text>("HUD/Line")->text(), "Health is Full");
  EXPECT_TRUE(w.obj("HUD/Line")->active());
  EXPECT_EQ(hud.typeInfo().field("message")->get(hud), "Health is Full");
  // With the time scale at 0 the message still runs out, so its time does not follow the scaled
  // clock: at 1.9 of 2 seconds it shows, at 2.1 it is gone.
  w.engine->clock().setTimeScale(0.0f);
  w.run(1.9f);
  EXPECT_TRUE(hud.isShowing());
  w.run(0.2f);
  EXPECT_FALSE(hud.isShowing());
  EXPECT_EQ(hud.currentMessage(), "");
  EXPECT_FALSE(w.obj("HUD/Line")->active());
  // A new message replaces the old and gets its own time.
  pic->showMessage("one", 1.0f);
  w.run(0.5f);
  pic->showMessage("two", 1.0f);
  // 1.2 seconds after "one" was shown its own time would be over, but "two" has used just 0.7 of
  // its second.
  w.run(0.7f);
  EXPECT_EQ(hud.currentMessage(), "two");
}

TEST(KitHero, CameraTurnsByItsStateSensitivityAndMovementFollowsIt) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero() + R"(,
    {"name": "States", "components": [{"type": "CameraStateList",
       "states": [{"name": "Default", "xMouseSensitivity": 10}, {"name": "Strafe"}]}]},
    {"name": "Camera", "components": [{"type": "ThirdPersonCamera", "target": "Hero", "cameraStateList": "States"}]}])");
  auto* list = w.comp<CameraStateList>("States");
  // The scene gives two states; the remaining ones come from the component, so index 6 is the last
  // valid one and 7 yields null.
  ASSERT_EQ(list->size(), 7u) << "a short list is filled up to the seven states";
  EXPECT_EQ(list->state(6)->name, "Zoom");
  EXPECT_EQ(list->state(7), nullptr);
  auto* cam = w.comp<ThirdPersonCamera>("Camera");

  w.input().dragBy({90, 0});  // 90 px at sensitivity 10: 90 degrees
  w.frames(1);
  EXPECT_NEAR(cam->yaw(), 90.0f, 1e-3f);
  // Forward on the stick is the camera's forward, now world +X.
  w.input().setJoystick({0, 1});
  w.run(0.5f);
  EXPECT_GT(w.obj("Hero")->position().x, 1.5f);
  EXPECT_NEAR(w.obj("Hero")->position().z, 0.0f, 1e-3f);

  // The stick is let go before the hero is turned by hand, since movement turns the hero as well.
  w.input().setJoystick({0, 0});
  w.obj("Hero")->setEulerAngles({0, 180, 0});
  w.comp<PlayerInputController>("Hero")->resetCameraAngle();
  // 180 and -180 are the same heading, so the sign is dropped before comparing.
  EXPECT_NEAR(std::fabs(normalizeAngle(cam->yaw())), 180.0f, 1e-3f);
  // The camera sits behind the hero, looking the same way.
  EXPECT_GT(cam->object().position().z, w.obj("Hero")->position().z);
}
