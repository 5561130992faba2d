/*
 * Checks how the game picks, stores and shows its language, and how the joystick switch is kept.
 * The stored preferences are the shared state: Dil reads and writes the language flags, pickText
 * and TalkTextLocal choose their text from the flags, and the joystick reads its own key. The
 * localization package holds a separate current language, which Dil sets at start and the dropdown
 * can change alone. Preferences outlive a scene load, so a second load on the same world acts as
 * the next start, while restart gives a new install.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/services/Services.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Toggle.h"
#include "settings/Dil.h"
#include "settings/LanguagePick.h"
#include "support/GameWorld.h"

using namespace kalkan;
using kalkan::test::GameWorld;

namespace {

// Runs parallel to kMarkers: the flag and the marker of one language share an index.
const char* const kFlags[] = {"Turkce", "English", "Arapca", "Rusca", "Spanish", "Urduca"};
const char* const kMarkers[] = {"TR", "EN", "AR", "RU", "SP", "UR"};

// The settings panel: Dil with its six markers, the "Toggle" bound to
// DinamikJoystikAcik, a label bound to a term, a dropdown of the package's languages.
class Language : public ::testing::Test {
 protected:
  // Preferences to be seen at start must be set before this call, because the scene's components
  // read them as it loads. The device language is likewise set first.
  void load(SystemLanguage device = SystemLanguage::English, bool withToggle = true) {
    w.engine->module<Services>().system().setLanguage(device);
    std::string markers, fields;
    // For TR this adds an inactive object named TR to the panel and the field "TR": "Panel/TR" to
    // Dil. Markers start hidden, so one that shows was switched on by Dil. Each field brings its
    // own leading comma, as it follows the type entry.
    for (const char* m : kMarkers) {
      markers += std::string(markers.empty() ? "" : ", ") + R"({"name": ")" + m + R"(", "active": false})";
      fields += std::string(", \"") + m + R"(": "Panel/)" + m + "\"";
    }
    std::string toggle = withToggle ? R"({"name": "Toggle", "components": [{"type": "Toggle",
        "onValueChanged": [{"call": "Language#Dil.DinamikJoystikAcik"}]}]},)"
                                    : "";
    w.loadScene(R"([
      {"name": "Language", "components": [{"type": "Dil")" + fields + R"(}]},
      {"name": "Panel", "children": [)" + toggle + markers + R"(,
        {"name": "Title", "components": [{"type": "Text"}, {"type": "LocalizedText", "term": "Menu/Settings"}]},
        {"name": "List", "components": [{"type": "Dropdown"},
                                       {"type": "LocalizationDropdown", "m_Languages": "LanguageName"}]}]}])");
    w.frames(1);
  }
  Dil& dil() { return *w.comp<Dil>("Language"); }
  // The flags that are 1 and the markers that show, as "Turkce/TR".
  std::string state() {
    // Lists every flag at 1 and every visible marker, so a leftover from the previous language
    // shows up as a second name, such as "Turkce,English/EN", and fails the comparison.
    std::string flags, markers;
    for (const char* f : kFlags)
      if (w.prefs().getInt(f) == 1) flags += (flags.empty() ? "" : ",") + std::string(f);
    for (const char* m : kMarkers)
      if (w.active(std::string("Panel/") + m)) markers += (markers.empty() ? "" : ",") + std::string(m);
    return flags + "/" + markers;
  }

  GameWorld w;
};

TEST_F(Language, AFreshInstallStartsInTheDevicesLanguageUnknownInUrduAndTheRestInEnglish) {
  struct Case {
    SystemLanguage device;
    const char* state;
    SystemLanguage package;
    const char* title;
  };
  // Unknown stands for Urdu here, as its title shows, so it must not fall back to English the way
  // German and Other do.
  const Case cases[] = {
      {SystemLanguage::Turkish, "Turkce/TR", SystemLanguage::Turkish, "Ayarlar"},
      {SystemLanguage::English, "English/EN", SystemLanguage::English, "Settings"},
      {SystemLanguage::Arabic, "Arapca/AR", SystemLanguage::Arabic, "الإعدادات"},
      {SystemLanguage::Russian, "Rusca/RU", SystemLanguage::Russian, "Настройки"},
      {SystemLanguage::Spanish, "Spanish/SP", SystemLanguage::Spanish, "Ajustes"},
      {SystemLanguage::German, "English/EN", SystemLanguage::English, "Settings"},
      {SystemLanguage::Other, "English/EN", SystemLanguage::English, "Settings"},  // a language the list lacks
      {SystemLanguage::Unknown, "Urduca/UR", SystemLanguage::Unknown, "ترتیبات"},
  };
  for (const Case& c : cases) {
    // Without this the flags written by the previous case would beat the next device language.
    w.restart();  // a new install for each case
    SCOPED_TRACE(std::string(languageName(c.device)));
    load(c.device);
    EXPECT_EQ(state(), c.state);
    EXPECT_EQ(w.localization().currentLanguage(), c.package);
    EXPECT_EQ(int(SystemLanguage::Unknown), 42);
    EXPECT_EQ(w.text("Panel/Title"), c.title);
    for (const char* f : kFlags) EXPECT_TRUE(w.prefs().hasKey(f)) << f << ": the group is written whole";
  }
}

TEST_F(Language, AStoredLanguageBeatsTheDeviceAndTheFirstRunDefaultsAreWrittenOnce) {
  // Set before the first load, so the Turkish device language has to lose.
  w.prefs().setInt("Rusca", 1);
  load(SystemLanguage::Turkish);
  EXPECT_EQ(state(), "Rusca/RU");
  EXPECT_EQ(w.localization().currentLanguage(), SystemLanguage::Russian);
  // This key marks that the first run is done. It keeps the second load below from writing the
  // default volume and joystick switch over the player's choices.
  EXPECT_EQ(w.prefs().getInt("DahaOnceAcildi"), 1);
  EXPECT_EQ(w.prefs().getInt("DinamikJoystikAcik"), 1);
  EXPECT_FLOAT_EQ(w.prefs().getFloat("Volume"), 0.25f);

  // Choices made since survive the next start.
  w.prefs().setFloat("Volume", 0.8f);
  w.prefs().setInt("DinamikJoystikAcik", 0);
  load(SystemLanguage::Turkish);
  EXPECT_FLOAT_EQ(w.prefs().getFloat("Volume"), 0.8f);
  EXPECT_EQ(w.prefs().getInt("DinamikJoystikAcik"), 0);
  EXPECT_FALSE(w.comp<Toggle>("Panel/Toggle")->isOn());
}

TEST_F(Language, TheArrowsCycleBothWaysAndDoNothingWithoutAFlag) {
  load();
  struct Case {
    // Each case first selects a language by op, which fixes the starting point whatever the last
    // case left, then takes one arrow step.
    void (Dil::*op)();
    void (Dil::*arrow)();
    const char* after;
  };
  // Sag steps forward and Sol back through a ring that wraps between Urduca and Turkce. The ring
  // is not in kFlags order: ispanyolca comes before Rusca, and Arapca next to Urduca.
  const Case cases[] = {
      {&Dil::Urduca, &Dil::Sag, "Turkce/TR"},   {&Dil::ispanyolca, &Dil::Sag, "Rusca/RU"},
      {&Dil::Turkce, &Dil::Sag, "English/EN"},  {&Dil::Arapca, &Dil::Sag, "Urduca/UR"},
      {&Dil::Turkce, &Dil::Sol, "Urduca/UR"},   {&Dil::ingilizce, &Dil::Sol, "Turkce/TR"},
      {&Dil::Rusca, &Dil::Sol, "Spanish/SP"},   {&Dil::Urduca, &Dil::Sol, "Arapca/AR"},
  };
  for (const Case& c : cases) {
    (dil().*c.op)();
    (dil().*c.arrow)();
    EXPECT_EQ(state(), c.after);
  }
  // The last case left Arapca chosen. Clearing the flags behind Dil's back leaves its marker
  // showing, so the expected state has an empty flag part and AR.
  for (const char* f : kFlags) w.prefs().setInt(f, 0);
  dil().Sag();
  dil().Sol();
  EXPECT_EQ(state(), "/AR");  // nothing written, markers as they were
}

TEST_F(Language, ThePickRuleTestsTheFlagsInItsOrderWithTurkishAsTheFallback) {
  const std::string tr = "tr", en = "en", ru = "ru", es = "es", ar = "ar", ur = "ur";
  struct Case {
    std::vector<const char*> flags;
    const std::string* want;
  };
  // The pairs prove the order of the tests: English wins over Urduca, and Spanish over Arapca,
  // although Arapca comes first in kFlags.
  const Case cases[] = {{{}, &tr},          {{"Turkce"}, &tr},         {{"English"}, &en},
                        {{"Rusca"}, &ru},   {{"Spanish"}, &es},        {{"Arapca"}, &ar},
                        {{"Urduca"}, &ur},  {{"Urduca", "English"}, &en}, {{"Arapca", "Spanish"}, &es}};
  for (const Case& c : cases) {
    // A new world for each case, so flags from the previous one cannot join in.
    GameWorld fresh;
    for (const char* f : c.flags) fresh.prefs().setInt(f, 1);
    EXPECT_EQ(pickText(fresh.prefs(), tr, en, ru, es, ar, ur), *c.want);
  }
  GameWorld two;
  two.prefs().setInt("English", 2);  // a flag means yes only at exactly 1
  EXPECT_EQ(pickText(two.prefs(), tr, en, ru, es, ar, ur), tr);
}

TEST_F(Language, TheDropdownChangesThePackageOnlyAndBoundTextsFollowIt) {
  load(SystemLanguage::Spanish);
  w.obj("Panel/List")->setActive(true);
  auto* dd = w.comp<Dropdown>("Panel/List");
  ASSERT_EQ(dd->options().size(), 6u);
  EXPECT_EQ(dd->options()[0], "Türkçe");
  EXPECT_EQ(dd->options()[5], "اردو");
  EXPECT_EQ(dd->value(), 4);  // Spanish, in the package's order
  dd->setValue(0);
  EXPECT_EQ(w.localization().currentLanguage(), SystemLanguage::Turkish);
  EXPECT_EQ(w.text("Panel/Title"), "Ayarlar");
  // The flags and the marker still say Spanish while the package is now Turkish: the dropdown does
  // not write the game's own choice.
  EXPECT_EQ(state(), "Spanish/SP");
}

TEST_F(Language, TheJoystickSwitchFollowsTheStoreAndTheToggle) {
  // Marks the first run as done; otherwise the defaults would replace the 2 below with 1 before it
  // could be tested.
  w.prefs().setInt("DahaOnceAcildi", 1);
  w.prefs().setInt("DinamikJoystikAcik", 2);  // not 1: off, and rewritten 0
  load();
  auto* t = w.comp<Toggle>("Panel/Toggle");
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(w.prefs().getInt("DinamikJoystikAcik"), 0);
  // The click turns the toggle on, and its bound call to Dil stores the 1.
  t->click();
  EXPECT_EQ(w.prefs().getInt("DinamikJoystikAcik"), 1);
  // The fixed mode, then the flip: the bound toggle has the last word.
  dil().DinamikJoystikKapali();
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(w.prefs().getInt("DinamikJoystikAcik"), 0);

  w.restart();
  // After the restart the first-run default is 1, so the 0 below comes from these two calls.
  // Without a toggle the fixed mode is still stored, and the log says that the toggle is absent.
  load(SystemLanguage::English, /*withToggle=*/false);
  dil().DinamikJoystikAcik();
  dil().DinamikJoystikKapali();
  EXPECT_EQ(w.prefs().getInt("DinamikJoystikAcik"), 0);
  EXPECT_TRUE(w.log().contains("DinamikJoystikKapali has no toggle"));
}

TEST(TalkTextLocal, FillsAtStartAndAgainWhenEnabledAfterALanguageChange) {
  GameWorld w;
  w.prefs().setInt("Arapca", 1);
  w.loadScene(R"([{"name": "Hint", "components": [{"type": "Text", "text": "?"},
      {"type": "TalkTextLocal", "Tr": "Merhaba", "Eng": "Hello", "Rus": "Привет", "Esp": "Hola",
       "Arb": "مرحبا", "Urdu": "سلام"}]}])");
  EXPECT_EQ(w.text("Hint"), "مرحبا");
  w.prefs().setInt("Arapca", 0);
  w.prefs().setInt("Rusca", 1);
  w.frames(2);
  EXPECT_EQ(w.text("Hint"), "مرحبا") << "a shown text is not refilled";
  // Going inactive and active again enables the component a second time, which is when it reads
  // the flags anew.
  w.obj("Hint")->setActive(false);
  w.obj("Hint")->setActive(true);
  EXPECT_EQ(w.text("Hint"), "Привет");
}

TEST(VirtualJoystick, ReadsTheSwitchOnceWhenCreatedAndPlacesTheDynamicStickAtTheTouch) {
  struct Case {
    int stored;
    bool dynamic;
  };
  // A stored 2 makes the stick dynamic here, although Dil treats the same 2 as off and rewrites it
  // to 0.
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, true}}) {
    GameWorld w;
    w.prefs().setInt("DinamikJoystikAcik", c.stored);
    w.loadScene(R"([{"name": "Analog", "components": [{"type": "VirtualJoystick", "handle": "Analog/Stick",
        "center": [200, 200], "radius": 100}], "children": [{"name": "Stick"}]}])");
    auto* stick = w.comp<VirtualJoystick>("Analog");
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(stick->dynamic(), c.dynamic);
    // The dynamic stick is hidden until a touch places it; the fixed one shows from the start.
    EXPECT_EQ(w.active("Analog/Stick"), !c.dynamic);
    // Flips the stored value under the live stick, so reading it again during the touch would fail
    // the checks that follow.
    w.prefs().setInt("DinamikJoystikAcik", c.dynamic ? 0 : 1);  // seen only by the next scene's stick
    Input& in = w.engine->module<Input>();
    int finger = in.beginTouch({300, 300});
    w.frames(1);
    EXPECT_TRUE(w.active("Analog/Stick"));
    EXPECT_EQ(stick->stickAt(), c.dynamic ? (Vec2{300, 300}) : (Vec2{200, 200}));
    in.moveTouch(finger, {500, 300});
    w.frames(2);
    // Pushed past the rim: the unit circle. Dynamic from (300, 300), fixed from (200, 200).
    const Vec2 want = c.dynamic ? Vec2{1, 0} : Vec2{3 / std::sqrt(10.0f), 1 / std::sqrt(10.0f)};
    // Dynamic: the offset (200, 0) is beyond the radius of 100 and becomes (1, 0). Fixed: the
    // offset (300, 100) is about 316 long, and dividing by that gives about (0.949, 0.316).
    EXPECT_NEAR(in.axis("Horizontal"), want.x, 1e-5);
    EXPECT_NEAR(in.axis("Vertical"), want.y, 1e-5);
    in.endTouch(finger);
    w.frames(2);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
    // Letting go hides the dynamic stick again, and its mode is still the one read at creation.
    EXPECT_EQ(w.active("Analog/Stick"), !c.dynamic);
    EXPECT_EQ(stick->dynamic(), c.dynamic);
  }
}

}  // namespace
