/*
 * Exercises the hero selection screen, the menu camera and the two drag-to-rotate components
 * against small JSON scenes, each loaded into a world of its own. Preferences that must be seen at
 * start-up are written before the scene loads. The selection tests then call the button methods
 * and read back active flags, public fields and preferences. The rotation tests feed touches or
 * presses to Input and run frames before checking angles, because the components react during a
 * frame and not inside the input call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow/FlowTypes.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "progression/Choosen.h"
#include "progression/MenuCamControl.h"
#include "progression/ProgressionTypes.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// The stage: three models with captions, the select button, the lock, two bow models.
struct Stage : TestWorld {
  // Registers the progression types first, because the scene text in load() names Choosen by its
  // type string.
  Stage() : TestWorld([](TypeRegistry& r) { registerProgressionTypes(r); }) {}
  // Can be called again on the same world: the scene starts afresh while the preferences stay,
  // which stands in for a restart of the game.
  void load() {
    loadScene(R"([{"name": "Stage", "components": [{"type": "Choosen", "SecimButton": "Ui/Select",
        "Velkors": "Models/Velkor", "Harveks": "Models/Harvek", "Korsels": "Models/Korsel", "loadLevel": "Next",
        "Yay1": "Bows/Yay1", "Yay2": "Bows/Yay2", "VelkorText": "Ui/VelkorText", "HarvekText": "Ui/HarvekText",
        "KorselText": "Ui/KorselText", "KorselKilit": "Ui/Lock"}]},
      {"name": "Models", "children": [{"name": "Velkor"}, {"name": "Harvek"}, {"name": "Korsel"}]},
      {"name": "Bows", "children": [{"name": "Yay1"}, {"name": "Yay2"}]},
      {"name": "Ui", "children": [{"name": "Select"}, {"name": "Lock"}, {"name": "VelkorText"},
                                  {"name": "HarvekText"}, {"name": "KorselText"}]}])");
  }
  Choosen& c() { return *comp<Choosen>("Stage"); }
  // Active flags as a string: models, captions, then select button and lock.
  std::string shows() {
    // Gives eight characters, indexes 0 to 7, so "00100101" means Korsel's model (2), Korsel's
    // caption (5) and the lock (7) are on. It reads each object's own flag, not that of its
    // parents.
    std::string s;
    for (const char* p : {"Models/Velkor", "Models/Harvek", "Models/Korsel", "Ui/VelkorText", "Ui/HarvekText",
                          "Ui/KorselText", "Ui/Select", "Ui/Lock"})
      s += obj(p)->ownActive() ? '1' : '0';
    return s;
  }
  std::string bows() { return std::string(obj("Bows/Yay1")->ownActive() ? "1" : "0") + (obj("Bows/Yay2")->ownActive() ? "1" : "0"); }
  Prefs& prefs() { return engine->prefs(); }
};

}  // namespace

TEST(HeroStage, FreshInstallShowsVelkorWithBowOneAndNoSelectButton) {
  Stage w;
  w.load();
  // Dropping the eighth character leaves the lock out of the check. The rest reads as Velkor's
  // model and caption on, select button off.
  EXPECT_EQ(w.shows().substr(0, 7), "1001000");
  EXPECT_TRUE(w.c().Velkor);
  EXPECT_EQ(w.bows(), "10");
}

TEST(HeroStage, BrowsingBothWaysAndTheLockOverKorselUntilLevel20) {
  for (int level20 : {0, 1}) {
    SCOPED_TRACE("Level20 = " + std::to_string(level20));
    Stage w;
    w.prefs().setInt("Level20", level20);
    w.load();
    w.c().ButtonSol();  // Velkor -> Korsel
    EXPECT_TRUE(w.c().Korsel);
    // Korsel's model and caption show either way. The last two digits swap: "10" offers the select
    // button once Level20 is 1, "01" puts the lock there instead.
    EXPECT_EQ(w.shows(), level20 ? "00100110" : "00100101");
    w.c().ButtonSag();  // Korsel -> Velkor, past the end
    EXPECT_TRUE(w.c().Velkor);
    // Velkor now has the select button, unlike right after loading: browsing brings it up even on
    // the hero the screen opened with.
    EXPECT_EQ(w.shows().substr(0, 7), "1001001");
    w.c().ButtonSag();
    EXPECT_TRUE(w.c().Harvek);
    w.c().ButtonSol();
    EXPECT_TRUE(w.c().Velkor);
    w.c().ButtonSol();
    w.c().ButtonSol();
    // Two steps left from Velkor wrap to Korsel and then reach Harvek, so the order is a ring in
    // both directions.
    EXPECT_TRUE(w.c().Harvek);
    EXPECT_FALSE(w.c().Velkor || w.c().Korsel);
    EXPECT_EQ(w.prefs().getInt("Harvek"), 0);  // browsing never writes
  }
}

TEST(HeroStage, SecimStoresTheShownHeroForTheNextStartUp) {
  Stage w;
  w.prefs().setInt("Velkor", 1);
  w.load();
  w.c().ButtonSag();
  w.c().Secim();
  EXPECT_EQ(w.prefs().getInt("Harvek"), 1);
  // Velkor's key was set to 1 above, so this shows that selecting clears the previous choice as
  // well as writing the new one.
  EXPECT_EQ(w.prefs().getInt("Velkor"), 0);
  EXPECT_EQ(w.prefs().getInt("Korsel"), 0);
  EXPECT_FALSE(w.obj("Ui/Select")->ownActive());
  // Browsing away without selecting keeps the choice: the next start-up shows Harvek.
  w.c().ButtonSag();
  // The screen stands on Korsel at this point, so finding Harvek after the reload can only come
  // from the stored keys.
  w.load();
  EXPECT_TRUE(w.c().Harvek);
  EXPECT_EQ(w.shows().substr(0, 7), "0100100");
}

TEST(HeroStage, TheStoredBowPicksTheBowModel) {
  struct Case {
    const char* key;
    const char* bows;
  };
  // Yay3 has no model of its own in this scene and falls back to the first one, so only Yay2 gives
  // "01".
  for (const Case& c : {Case{"Yay2", "01"}, Case{"Yay3", "10"}, Case{"Yay1", "10"}}) {
    SCOPED_TRACE(c.key);
    Stage w;
    w.prefs().setInt(c.key, 1);
    w.load();
    EXPECT_EQ(w.bows(), c.bows);
  }
}

TEST(MenuCamera, MovesATenthPerFrameAndBlendsItsRotation) {
  TestWorld w([](TypeRegistry& r) { registerProgressionTypes(r); });
  w.loadScene(R"([{"name": "Mount", "position": [10, 0, 0], "rotation": [0, 90, 0]},
      {"name": "Cam", "components": [{"type": "MenuCamControl", "currentMount": "Mount", "speedFactor": 0.5}]}])");
  // One update ran in the loading frame; the step length does not matter.
  const float x1 = w.obj("Cam")->position().x;
  // A tenth of the way from 0 to 10 gives 1.0.
  EXPECT_NEAR(x1, 1.0f, 1e-4f);
  w.engine->step(0.5f);
  // The remaining distance is 9, so this frame adds 0.9 despite its length of half a second.
  EXPECT_NEAR(w.obj("Cam")->position().x, 1.9f, 1e-4f);
  // With a speedFactor of 0.5 each update halves the angle left: 90, 45, 22.5. Two updates leave a
  // quarter, so the yaw is 67.5 degrees.
  EXPECT_NEAR(w.obj("Cam")->eulerAngles().y, 90.0f * (1 - 0.25f), 0.5f);
}

TEST(RotatePlayer, ASwipeThatBeganOnTheHeroTurnsTheStandUntilItEnds) {
  TestWorld w([](TypeRegistry& r) { registerProgressionTypes(r); });
  // Camera and hero share x 0 and height 1, which puts the hero's ball in the middle of the view,
  // where the touches at (960, 540) land.
  w.loadScene(R"([{"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10], "components": [{"type": "Camera"}]},
      {"name": "Stand", "components": [{"type": "RotatePlayer"}], "children": [
        {"name": "Hero", "tag": "Player", "position": [0, 1, 0], "components": [{"type": "BallShape", "radius": 1}]}]}])");
  Input& in = w.engine->module<Input>();
  auto yaw = [&] { return w.obj("Stand")->eulerAngles().y; };
  // Begins off the hero and moves across it: nothing turns.
  int f = in.beginTouch({100, 100});
  w.frames(1);
  in.moveTouch(f, {960, 540});
  w.frames(1);
  // The same 30 pixel move that turns the stand further down, but this touch began at (100, 100),
  // and where it began decides.
  in.moveTouch(f, {990, 540});
  w.frames(1);
  in.endTouch(f);
  w.frames(2);
  EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
  // Two frames ran after the release, yet the end of the touch is logged once.
  EXPECT_EQ(w.log().count("Touch Phase Ended."), 1u);

  f = in.beginTouch({960, 540});
  w.frames(1);
  EXPECT_TRUE(w.comp<RotatePlayer>("Stand")->rotatable);
  in.moveTouch(f, {990, 540});  // 30 pixels right
  w.frames(1);
  // One degree per pixel against the swipe: 30 pixels right gives -30, read back as 330.
  EXPECT_NEAR(yaw(), 330.0f, 1e-2f);
  w.frames(3);  // stationary: nothing
  EXPECT_NEAR(yaw(), 330.0f, 1e-2f);
  in.endTouch(f);
  w.frames(1);
  EXPECT_FALSE(w.comp<RotatePlayer>("Stand")->rotatable);
}

TEST(RotateObject, TurnsWhileAPressThatBeganOnItIsHeld) {
  TestWorld w([](TypeRegistry& r) { registerProgressionTypes(r); });
  w.loadScene(R"([{"name": "Shield", "components": [{"type": "RotateObject", "rotSpeed": 100}]}, {"name": "Other"}])");
  Input& in = w.engine->module<Input>();
  in.pressOn(w.obj("Other"));
  in.dragBy({50, 0});
  w.frames(1);
  EXPECT_NEAR(w.obj("Shield")->eulerAngles().y, 0.0f, 1e-3f);
  in.release();
  in.pressOn(w.obj("Shield"));
  in.dragBy({10, 0});
  w.frames(1);
  // The turn is 10 * 100 * 0.017453292, about 17.45 degrees, and goes negative, so the angle reads
  // about 342.55. The 50 pixels dragged from the other object add nothing.
  EXPECT_NEAR(w.obj("Shield")->eulerAngles().y, 360.0f - 10 * 100 * 0.017453292f, 1e-2f);
}
