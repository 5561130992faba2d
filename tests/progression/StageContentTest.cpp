/*
 * Checks on the game's own scenes that what the player chooses in the menu holds in a level and,
 * for the settings, after a restart. Each test has its own save folder, works the menu's controls,
 * then moves to Level2 and inspects the objects there. The first follows the hero and the
 * equipment, the second the quality, volume, sensitivity and language.
 */
#include <gtest/gtest.h>

#include "platform/kit/CameraStateList.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "progression/ProgressionWorld.h"
#include "settings/LanguagePick.h"

using namespace kalkan;
using kalkan::test::ProgressionWorld;

namespace {

// The ASSERT_TRUE returns from this helper only, so after a missing button the calling test still
// goes on to its next step.
void tap(ProgressionWorld& w, const std::string& path) {
  Button* b = w.comp<Button>(path);
  ASSERT_TRUE(b) << path;
  EXPECT_TRUE(b->click()) << path;
}

}  // namespace

TEST(StageContent, TheHeroChosenOnTheStageIsTheHeroOfTheNextLevel) {
  kalkan::test::TempFolder dir;
  ProgressionWorld w(dir.path());
  // Level20 opens Korsel, Level2 is the level entered later, and Yay2 and Armor3 are the bow and
  // armour already equipped.
  w.prefs().setInt("Level2", 1);
  w.prefs().setInt("Level20", 1);
  w.prefs().setInt("Yay2", 1);
  w.prefs().setInt("Armor3", 1);
  w.loadContentScene("Menu");
  EXPECT_TRUE(w.active("Stage/Stand/Velkor"));
  EXPECT_FALSE(w.active("Canvas/StageUi/Select"));
  tap(w, "Canvas/StageUi/Left");  // Velkor -> Korsel, open with level 20
  EXPECT_TRUE(w.active("Stage/Stand/Korsel"));
  EXPECT_FALSE(w.active("Canvas/StageUi/KorselLock"));
  tap(w, "Canvas/StageUi/Select");
  EXPECT_EQ(w.prefs().getInt("Korsel"), 1);
  EXPECT_TRUE(w.active("Stage/Bows/Yay2"));
  EXPECT_TRUE(w.active("Stage/Stand/Korsel/Armor3_Upper"));
  // A preview in the shop shows on the stage and goes back with the panel's back button.
  tap(w, "Canvas/Shop/Items/Armor2");
  EXPECT_TRUE(w.active("Stage/Stand/Korsel/Armor2_Upper"));
  tap(w, "Canvas/Shop/Info/Back");
  EXPECT_TRUE(w.active("Stage/Stand/Korsel/Armor3_Upper"));

  tap(w, "Canvas/Grid/Level2");
  // The level change takes a while, so the test waits up to 10 seconds for the active scene to
  // become Level2.
  ASSERT_TRUE(w.runUntil([&] { return w.engine->module<SceneLoader>().activeSceneName() == "Level2"; }, 10.0f));
  w.frames(2);
  EXPECT_TRUE(w.active("Player/Stand/Korsel"));
  EXPECT_FALSE(w.active("Player/Stand/Velkor"));
  EXPECT_FALSE(w.active("Player/Stand/Harvek"));
  EXPECT_TRUE(w.active("Player/Bows/Yay2"));
  EXPECT_FALSE(w.active("Player/Bows/Yay1"));
  EXPECT_TRUE(w.active("Player/Stand/Korsel/Armor3_Upper"));
  EXPECT_FALSE(w.active("Player/Stand/Korsel/Armor1_Upper"));
}

TEST(StageContent, TheMenusSettingsHoldInTheLevelAndAfterARestart) {
  kalkan::test::TempFolder dir;
  // Used for the level in the first run and again after the restart, so both are held to the same
  // values.
  auto check = [](ProgressionWorld& w) {
    Graphics& g = w.engine->module<Services>().graphics();
    EXPECT_EQ(g.qualityLevel(), 1);
    EXPECT_FLOAT_EQ(g.fixedDpiFactor(), 0.75f);
    EXPECT_FLOAT_EQ(w.comp<AudioSource>("Settings/Music")->volume(), 0.6f);
    auto& states = w.comp<CameraStateList>("Main Camera")->states;
    EXPECT_FLOAT_EQ(states[0].xMouseSensitivity, 2.0f);
    // The vertical sensitivity is a sixth of the slider's value: 2.0 gives 2.0 sideways and about
    // 0.33 here.
    EXPECT_FLOAT_EQ(states[5].yMouseSensitivity, 2.0f / 6.0f);
    EXPECT_EQ(pickLanguage(w.prefs()), PickedLanguage::Spanish);
  };
  {
    // The inner block destroys this world before the next one opens the same folder, which makes
    // it a restart.
    ProgressionWorld w(dir.path());
    w.loadContentScene("Menu");
    w.comp<Dropdown>("Canvas/Settings/Quality")->setValue(1);
    w.comp<Slider>("Canvas/Settings/Volume")->setValue(0.6f);
    w.comp<Slider>("Canvas/Settings/Sensitivity")->setValue(2.0f);
    tap(w, "Canvas/SettingsButton");
    tap(w, "Canvas/Settings/Languages/Spanish");
    EXPECT_EQ(w.comp<Text>("Canvas/Shop/Info/Heading")->text(), "50 arrows");  // the device's language until the change
    w.loadContentScene("Level2");
    check(w);
  }
  ProgressionWorld again(dir.path());
  again.loadContentScene("Menu");
  EXPECT_EQ(again.comp<Text>("Canvas/Shop/Info/Heading")->text(), "50 flechas");
  // The menu's own control must start from the saved choice as well, not just the level.
  EXPECT_EQ(again.comp<Dropdown>("Canvas/Settings/Quality")->value(), 1);
  again.loadContentScene("Level2");
  check(again);
}
