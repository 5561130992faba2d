/*
 * Builds small scenes in a TestWorld and checks two components, ArmorSystem through the active
 * flags of the armour pieces and WeaponsInfoGet through the strings in Text components.
 * Preferences are written before the scene is loaded, because both components read them while it
 * loads and no test here steps the world. After loading, the tests call the components' public
 * methods directly, as buttons would, and read the same flags and strings again.
 */
#include <gtest/gtest.h>

#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "progression/ArmorSystem.h"
#include "progression/ProgressionTypes.h"
#include "progression/WeaponsInfoGet.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

struct Equipment : TestWorld {
  Equipment() : TestWorld([](TypeRegistry& r) { registerProgressionTypes(r); }) {}
  // Call this after setting the Armor keys: the set is chosen during loadScene. The scene names no
  // Armor3_Lower, so set 3 has an upper piece only.
  void hero() {
    loadScene(R"([{"name": "Hero", "components": [{"type": "ArmorSystem",
        "Armor1_Upper": "Hero/U1", "Armor1_Lower": "Hero/L1", "Armor2_Upper": "Hero/U2", "Armor2_Lower": "Hero/L2",
        "Armor3_Upper": "Hero/U3"}],
      "children": [{"name": "U1"}, {"name": "L1"}, {"name": "U2"}, {"name": "L2"}, {"name": "U3"}]}])");
  }
  // Active flags of U1 L1 U2 L2 U3.
  std::string sets() {
    // One digit for each piece in the order of the list, so "00110" means both pieces of set 2 and
    // nothing else. It reads each object's own flag, not its parent's.
    std::string s;
    for (const char* p : {"Hero/U1", "Hero/L1", "Hero/U2", "Hero/L2", "Hero/U3"}) s += obj(p)->ownActive() ? '1' : '0';
    return s;
  }
  ArmorSystem& armour() { return *comp<ArmorSystem>("Hero"); }
};

}  // namespace

// Set 2 is preferred to set 3, and set 1 is the fallback: keys 1 and 1 give "00110", 0 and 1 give
// "00001". A key counts only when it is exactly 1, so 2 and -1 still show set 1.
TEST(ArmorSystem, TheChosenSetShowsAndPreviewsLastUntilTheDefaultComesBack) {
  struct Case {
    int armor2, armor3;
    const char* shows;
  };
  // Lower piece of set 3 is absent: skipped.
  for (const Case& c : {Case{0, 0, "11000"}, Case{0, 1, "00001"}, Case{1, 1, "00110"}, Case{2, -1, "11000"}}) {
    SCOPED_TRACE("Armor2 " + std::to_string(c.armor2) + " Armor3 " + std::to_string(c.armor3));
    Equipment w;
    w.engine->prefs().setInt("Armor2", c.armor2);
    w.engine->prefs().setInt("Armor3", c.armor3);
    w.hero();
    EXPECT_EQ(w.sets(), c.shows);
  }
  // No keys are set in this world, so set 1 is the default that the previews must give way to.
  Equipment w;
  w.hero();
  w.armour().ShowArmor3();
  EXPECT_EQ(w.sets(), "00001");
  // A preview must not write the key, or merely looking at an armour would make it the chosen set
  // at the next load.
  EXPECT_FALSE(w.engine->prefs().hasKey("Armor3"));
  w.armour().ShowArmor2();
  EXPECT_EQ(w.sets(), "00110");
  w.armour().SetDefaultArmor();
  EXPECT_EQ(w.sets(), "11000");
}

// With no language key set the Turkish texts are used; otherwise the key set to 1 picks them. The
// Bare item has no texts or targets at all, so loading it also checks that empty references do no
// harm.
TEST(WeaponsInfoGet, FillsNameHeadingDescriptionAndNumbersInThePickedLanguage) {
  struct Case {
    const char* flag;
    const char* name;
    const char* info;
  };
  for (const Case& c : {Case{nullptr, "Kılıç 2", "Keskin"}, Case{"Arapca", "سيف 2", "سيف حاد"},
                        Case{"English", "Sword 2", "A keen"}, Case{"Urduca", "تلوار 2", "تیز"}}) {
    SCOPED_TRACE(c.flag ? c.flag : "no flag");
    Equipment w;
    if (c.flag) w.engine->prefs().setInt(c.flag, 1);
    w.loadScene(R"([{"name": "Panel", "children": [{"name": "Heading", "components": [{"type": "Text"}]},
        {"name": "Info", "components": [{"type": "Text"}]}, {"name": "Damage", "components": [{"type": "Text"}]},
        {"name": "Defence", "components": [{"type": "Text"}]}]},
      {"name": "Item", "components": [{"type": "Text"}, {"type": "WeaponsInfoGet",
        "itemNameTr": "Kılıç 2", "itemNameEng": "Sword 2", "itemNameRus": "Меч 2", "itemNameEsp": "Espada 2",
        "itemNameArb": "سيف 2", "itemNameUrdu": "تلوار 2",
        "Tr": "Keskin", "Eng": "A keen", "Rus": "Острый", "Esp": "Afilada", "Arb": "سيف حاد", "Urdu": "تیز",
        "DamageValue": 120, "DefenceValue": 0, "ItemNameText": "Item#Text", "ItemNameHeaderText": "Panel/Heading#Text",
        "InfoText": "Panel/Info#Text", "DamageText": "Panel/Damage#Text", "DefenceText": "Panel/Defence#Text"}]},
      {"name": "Bare", "components": [{"type": "WeaponsInfoGet"}]}])");
    auto text = [&](const char* p) { return w.comp<Text>(p)->text(); };
    EXPECT_EQ(text("Item"), c.name);
    EXPECT_EQ(text("Panel/Heading"), c.name);
    EXPECT_EQ(text("Panel/Info"), c.info);
    EXPECT_EQ(text("Panel/Damage"), "");  // the numbers wait for the item's button
    // Both numbers are filled by this call, and a value of 0 is written as "0" rather than left
    // blank.
    w.comp<WeaponsInfoGet>("Item")->ChangeTextDisplay();
    EXPECT_EQ(text("Panel/Damage"), "120");
    EXPECT_EQ(text("Panel/Defence"), "0");
  }
}

// A and B point at the same Heading and Info. B starts inactive, so only A has filled them after
// the load.
TEST(WeaponsInfoGet, TheHeadingCopiesTheLabelAndTheLastItemEnabledFillsASharedPanel) {
  Equipment w;
  w.engine->prefs().setInt("English", 1);
  w.loadScene(R"([{"name": "Heading", "components": [{"type": "Text"}]}, {"name": "Info", "components": [{"type": "Text"}]},
      {"name": "A", "components": [{"type": "Text"}, {"type": "WeaponsInfoGet", "itemNameEng": "Bow 1", "Eng": "First",
        "ItemNameText": "A#Text", "ItemNameHeaderText": "Heading#Text", "InfoText": "Info#Text"}]},
      {"name": "B", "active": false, "components": [{"type": "Text"}, {"type": "WeaponsInfoGet", "itemNameEng": "Bow 2",
        "Eng": "Second", "ItemNameText": "B#Text", "ItemNameHeaderText": "Heading#Text", "InfoText": "Info#Text"}]}])");
  EXPECT_EQ(w.comp<Text>("Heading")->text(), "Bow 1");
  // Activating B fills the panel at once, with no step of the world in between.
  w.obj("B")->setActive(true);
  EXPECT_EQ(w.comp<Text>("Heading")->text(), "Bow 2");
  EXPECT_EQ(w.comp<Text>("Info")->text(), "Second");
  // A label changed by hand: the heading copies what the label shows after the fill.
  w.comp<WeaponsInfoGet>("A")->ChangeItemText();
  EXPECT_EQ(w.comp<Text>("Heading")->text(), w.comp<Text>("A")->text());
}
