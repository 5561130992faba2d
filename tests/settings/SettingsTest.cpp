/*
 * Runs the settings components for quality, volume, camera sensitivity, button sounds and
 * screenshots inside small scenes and checks what they apply and what they store. A test sets
 * preferences first, since the components read them while the scene loads, and then moves a
 * slider, dropdown, button or key. The control's bound call passes the change to the component,
 * which updates the engine and the preferences. Persistence is checked by loading again, by
 * reopening the save folder or by starting a second world on the same folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/input/Input.h"
#include "platform/kit/CameraStateList.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "settings/CameraSensivity.h"
#include "settings/Quality.h"
#include "settings/SS.h"
#include "settings/SettingsTypes.h"
#include "store/TempFolder.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

struct Settings : TestWorld {
  explicit Settings(EngineOptions o = quietOptions()) : TestWorld(registerSettingsTypes, o) {}
  Graphics& graphics() { return engine->module<Services>().graphics(); }
  Prefs& prefs() { return engine->prefs(); }
  // Unwired, the dropdown has no bound call, so whatever gets stored was written by Quality itself
  // at start. Wired, a change of the dropdown reaches SetQualityLevel. Calling this again on the
  // same world acts as the next start.
  void quality(bool wired = true) {
    loadScene(std::string(R"([{"name": "Q", "components": [{"type": "Dropdown",
        "options": ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"])") +
              (wired ? R"(, "onValueChanged": [{"call": "Q#Quality.SetQualityLevel"}])" : "") +
              R"(}, {"type": "Quality", "qualityDropdown": "Q#Dropdown"}]}])");
  }
  Dropdown& dropdown() { return *comp<Dropdown>("Q"); }
};

}  // namespace

TEST(Quality, TheStoredChoiceOrTheDevicesMemoryPicksTheLevel) {
  struct Case {
    int stored;
    int memoryMb;
    int level, dropdown;
    float factor;
    int storedAfter;
  };
  const int def = Graphics::kDefaultLevel;
  // A stored n from 1 to 6 means level n - 1, so 2 gives level 1 and 0.75 resolution. Zero means
  // nothing stored: memory above 6000 then picks level 5 and stores 6, while exactly 6000 does
  // not. Values outside the range, such as 7 and -1, keep the default level and the old resolution
  // and stay stored as they are, with the dropdown at 0.
  const Case cases[] = {
      {6, 2000, 5, 5, 1.0f, 6}, {5, 2000, 4, 4, 1.0f, 5}, {4, 2000, 3, 3, 1.0f, 4}, {3, 2000, 2, 2, 1.0f, 3},
      {2, 2000, 1, 1, 0.75f, 2}, {1, 2000, 0, 0, 0.5f, 1},
      {0, 8000, 5, 5, 1.0f, 6}, {0, 6001, 5, 5, 1.0f, 6},
      {0, 6000, def, def, 0.9f, 0},  // nothing chosen, nothing written
      {7, 8000, def, 0, 0.9f, 7}, {-1, 8000, def, 0, 0.9f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored) + ", " + std::to_string(c.memoryMb) + " MB");
    Settings w;
    w.engine->module<Services>().system().setMemoryMb(c.memoryMb);
    w.graphics().setFixedDpiFactor(0.9f);  // "unchanged" shows as 0.9
    if (c.stored != 0) w.prefs().setInt("QualityLevel", c.stored);
    w.quality(false);
    EXPECT_EQ(w.comp<Quality>("Q")->DeviceRam, c.memoryMb);
    EXPECT_EQ(w.graphics().qualityLevel(), c.level);
    EXPECT_EQ(w.dropdown().value(), c.dropdown);
    EXPECT_FLOAT_EQ(w.graphics().fixedDpiFactor(), c.factor);
    EXPECT_EQ(w.prefs().getInt("QualityLevel"), c.storedAfter);
    // A missing key also reads as 0, so its presence is checked separately: the 6000 case must not
    // leave a key behind.
    EXPECT_EQ(w.prefs().hasKey("QualityLevel"), c.stored != 0 || c.storedAfter != 0);
  }
}

TEST(Quality, ChoosingAnEntryStoresItAndTheResolutionFollowsAtTheNextStart) {
  Settings w;
  w.prefs().setInt("QualityLevel", 2);
  w.quality();
  EXPECT_FLOAT_EQ(w.graphics().fixedDpiFactor(), 0.75f);
  // Entry 3 is stored as 4, one more than its index. The resolution stays at the 0.75 set for the
  // stored 2 until the next load reads the 4 and sets 1.
  w.dropdown().setValue(3);
  EXPECT_EQ(w.graphics().qualityLevel(), 3);
  EXPECT_EQ(w.prefs().getInt("QualityLevel"), 4);
  EXPECT_TRUE(w.log().contains("4"));
  EXPECT_FLOAT_EQ(w.graphics().fixedDpiFactor(), 0.75f);
  w.quality();
  EXPECT_FLOAT_EQ(w.graphics().fixedDpiFactor(), 1.0f);
  EXPECT_EQ(w.graphics().qualityLevel(), 3);
}

TEST(Volume, StartsFromTheStoredValueAndStoresEveryChange) {
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored 0.6" : "nothing stored");
    Settings w;
    if (stored) w.prefs().setFloat("Volume", 0.6f);
    // The slider starts at 1 in the JSON, so a value of 0 or 0.6 after loading must have come from
    // Volume. Bare has no slider or source linked, and its Volume has to start without them.
    w.loadScene(R"([{"name": "Music", "components": [{"type": "AudioSource"}]},
        {"name": "Panel", "components": [{"type": "Slider", "value": 1,
          "onValueChanged": [{"call": "Panel#Volume.VolumeControl"}]},
          {"type": "Volume", "sd": "Panel#Slider", "As": "Music#AudioSource"}]},
        {"name": "Bare", "components": [{"type": "Volume"}]}])");
    // With nothing stored the volume starts at 0, not at the slider's 1, and the key is written at
    // once.
    const float v = stored ? 0.6f : 0.0f;
    EXPECT_FLOAT_EQ(w.comp<AudioSource>("Music")->volume(), v);
    EXPECT_FLOAT_EQ(w.comp<Slider>("Panel")->value(), v);
    EXPECT_TRUE(w.prefs().hasKey("Volume"));
    EXPECT_FLOAT_EQ(w.prefs().getFloat("Volume"), v);
    w.comp<Slider>("Panel")->setValue(0.3f);
    EXPECT_FLOAT_EQ(w.comp<AudioSource>("Music")->volume(), 0.3f);
    EXPECT_FLOAT_EQ(w.prefs().getFloat("Volume"), 0.3f);
  }
}

TEST(CameraSensivity, FirstStartWritesFourAndSavesAndTheSliderSetsTheStates) {
  kalkan::test::TempFolder dir;
  {
    // The block ends the first world before the folder is opened again below.
    EngineOptions o = TestWorld::quietOptions();
    o.saveDir = dir.path();
    Settings w(o);
    w.loadScene(R"([{"name": "Cam", "components": [{"type": "CameraStateList"}]},
        {"name": "Panel", "components": [{"type": "Slider", "minValue": 0.5, "maxValue": 3.5,
          "onValueChanged": [{"call": "Panel#CameraSensivity.CameraSensivityControl"}]},
          {"type": "CameraSensivity", "sensivitySlider": "Panel#Slider", "cameraState": "Cam#CameraStateList",
           "currentSensivityText": "Label#Text"}]},
        {"name": "Label", "components": [{"type": "Text"}]}])");
    EXPECT_EQ(w.prefs().getInt("SensitivityOpened"), 1);
    // The slider limits the stored 4 to its range, and that is what is kept.
    EXPECT_FLOAT_EQ(w.comp<Slider>("Panel")->value(), 3.5f);
    EXPECT_FLOAT_EQ(w.prefs().getFloat("CameraSensitivity"), 3.5f);
    EXPECT_EQ(w.comp<Text>("Label")->text(), "3.5");
    w.comp<Slider>("Panel")->setValue(3.0f);
    auto& states = w.comp<CameraStateList>("Cam")->states;
    // States 0 and 4 take the slider's value, while 2, 5 and 6 are at 0.5 when the slider is at 3.
    // States 1 and 3 keep their defaults, so the indexes depend on the order of the state list.
    for (int i : {0, 4}) EXPECT_FLOAT_EQ(states[i].xMouseSensitivity, 3.0f) << i;
    for (int i : {0, 4}) EXPECT_FLOAT_EQ(states[i].yMouseSensitivity, 3.0f) << i;
    for (int i : {2, 5, 6}) EXPECT_FLOAT_EQ(states[i].xMouseSensitivity, 0.5f) << i;
    for (int i : {2, 5, 6}) EXPECT_FLOAT_EQ(states[i].yMouseSensitivity, 0.5f) << i;
    EXPECT_FLOAT_EQ(states[1].xMouseSensitivity, CameraStateList::defaults()[1].xMouseSensitivity);
    EXPECT_FLOAT_EQ(states[3].yMouseSensitivity, CameraStateList::defaults()[3].yMouseSensitivity);
    EXPECT_EQ(w.comp<Text>("Label")->text(), "3");
    // Called before the world goes away, so the 3.0 found on disk below must have been saved when
    // the slider moved and not at shutdown.
    w.engine->store().abandon();  // a crash: only what was saved is on disk
  }
  Log log;
  auto again = SaveStore::openFolder(dir.path(), log);
  EXPECT_FLOAT_EQ(again->prefs().getFloat("CameraSensitivity"), 3.0f);
  EXPECT_EQ(again->prefs().getInt("SensitivityOpened"), 1);
}

TEST(CameraSensivity, FloatTextIsTheShortestThatReadsBack) {
  EXPECT_EQ(CameraSensivity::floatText(4.0f), "4");
  EXPECT_EQ(CameraSensivity::floatText(0.5f), "0.5");
  EXPECT_EQ(CameraSensivity::floatText(1.1f), "1.1");
  // Eight digits are needed here: 3.333333 would read back as the next lower float. 1.1f, which is
  // not exactly 1.1, still prints as 1.1 because that text reads back to the same float.
  EXPECT_EQ(CameraSensivity::floatText(10.0f / 3.0f), "3.3333333");
}

TEST(ButtonSound, EveryClickPlaysTheClickOnceOverlapping) {
  Settings w;
  w.content->addClips({"click"});
  w.loadScene(R"([{"name": "Play", "components": [{"type": "Button"}, {"type": "ButtonSound", "sound": "click"}]}])");
  // The JSON gives the button no AudioSource; ButtonSound adds it, with play-on-start off.
  w.frames(1);
  auto* source = w.comp<AudioSource>("Play");
  ASSERT_TRUE(source);
  EXPECT_FALSE(source->playOnAwake);
  EXPECT_EQ(source->clip.name, "click");
  w.comp<Button>("Play")->click();
  // The second click comes in the same frame and must neither replace the first play nor be
  // dropped.
  w.comp<Button>("Play")->click();
  EXPECT_EQ(w.engine->module<Services>().audio().count("click"), 2u);
  EXPECT_TRUE(w.engine->module<Services>().audio().plays().back().oneShot);
}

TEST(Screenshots, ThreeInOneRunAndASecondRunKeepsThem) {
  kalkan::test::TempFolder dir;
  // Each run builds a new world on the same folder, so the files on disk are all that tells it
  // which numbers are taken.
  auto run = [&](int presses) {
    Settings w;
    w.engine->module<Services>().screenshots().setFolder(dir.path());
    w.loadScene(R"([{"name": "Dev", "components": [{"type": "SS"}]}])");
    for (int n = 0; n < presses; ++n) {
      w.engine->module<Input>().pressKey("k");
      // A frame passes after both the press and the release, so that every round counts as a new
      // key press.
      w.frames(1);
      w.engine->module<Input>().releaseKey("k");
      w.frames(1);
    }
    EXPECT_EQ(w.log().count("SS"), static_cast<std::size_t>(presses));
    for (const auto& r : w.engine->module<Services>().screenshots().requests()) EXPECT_EQ(r.sizeFactor, 2);
  };
  run(3);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(std::filesystem::exists(dir.path() / SS::fileName(n))) << n;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / SS::fileName(3)));
  // Keep a marker in the first file: a second run must not write over it.
  std::filesystem::resize_file(dir.path() / SS::fileName(0), 3);
  // Files 0 and 2 remain, so the two presses of the next run take the free numbers 1 and 3.
  std::filesystem::remove(dir.path() / SS::fileName(1));
  run(2);
  // The first file was cut to 3 bytes, so any other size would mean it was written again.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / SS::fileName(0)), 3u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / SS::fileName(1)));  // the gap is filled
  EXPECT_TRUE(std::filesystem::exists(dir.path() / SS::fileName(3)));  // and 2 skipped
  EXPECT_FALSE(std::filesystem::exists(dir.path() / SS::fileName(4)));
}

TEST(Screenshots, APainterDrawsTheFileAtTwiceTheScreenSize) {
  kalkan::test::TempFolder dir;
  Settings w;
  HeadlessScreenshots& shots = w.engine->module<Services>().screenshots();
  shots.setFolder(dir.path());
  std::vector<std::pair<std::string, int>> drawn;
  // The painter gets the target path and the size factor and writes the file itself. Its three
  // bytes make its output easy to tell from a real image, and the size check at the end shows that
  // nothing replaced it.
  shots.setPainter([&](const std::filesystem::path& file, int factor) {
    drawn.emplace_back(file.filename().string(), factor);
    std::ofstream(file) << "png";
    return true;
  });
  w.loadScene(R"([{"name": "Dev", "components": [{"type": "SS"}]}])");
  w.engine->module<Input>().pressKey("k");
  w.frames(1);
  // One key press leads to one painter call.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, "ScreenShoot0.png");
  EXPECT_EQ(drawn[0].second, SS::kSizeFactor);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "ScreenShoot0.png"), 3u);
}
