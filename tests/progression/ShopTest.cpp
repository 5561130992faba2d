/*
 * Tests the equipment shop by tapping the buttons of the menu scene. The Shop helper fills the
 * preferences, loads the menu and waits a frame; a test then taps an item, which selects it and
 * shows a buy or equip button in one of three pairs. The items share these pairs, so a button acts
 * on the item selected now, which need not be the one that made it appear. Results are checked on
 * the buttons and texts, in the live preferences and, through OnDisk, in what was really saved.
 */
#include <gtest/gtest.h>

#include "progression/ProgressionWorld.h"
#include "progression/EnvanterSecim.h"
#include "platform/ui/Button.h"

using namespace kalkan;
using kalkan::test::OnDisk;
using kalkan::test::ProgressionWorld;
using kalkan::test::TempFolder;

namespace {

constexpr const char* kShop = "Canvas/Shop";

// The menu of the content with its shop panel, on a save prepared beforehand.
struct Shop {
  // The preferences are set before the scene loads, since the shop takes its starting state from
  // them. They are not saved here, so what a test later finds on disk got there through a save
  // made afterwards.
  explicit Shop(int gold, std::initializer_list<std::pair<const char*, int>> keys = {}) : w(folder.path()) {
    w.protectedPrefs().setInt("CurrentMoney", gold);
    for (auto& [k, v] : keys) w.prefs().setInt(k, v);
    w.loadContentScene("Menu");
    w.frames(1);
  }
  EnvanterSecim& shop() { return *w.comp<EnvanterSecim>(kShop); }
  // Takes a path below the shop panel. A missing button returns false, so an ASSERT_TRUE around
  // the call ends the test there.
  bool tap(const std::string& rel) {
    Button* b = w.comp<Button>(std::string(kShop) + "/" + rel);
    EXPECT_TRUE(b) << rel;
    return b && b->click();
  }
  bool shown(const std::string& rel) { return w.obj(std::string(kShop) + "/" + rel)->active(); }
  // Which of the six buttons show, pair by pair: "E" equip, "B" buy, "-" neither.
  std::string buttons() {
    std::string s;
    for (int p = 1; p <= 3; ++p) {
      bool e = shown("Pair" + std::to_string(p) + "/Secim"), b = shown("Pair" + std::to_string(p) + "/SatinAl");
      // For example, "EE-" means that equip shows in pairs 1 and 2 and nothing in pair 3. A pair
      // showing both would add "EB", making the string longer than any expected one.
      s += e && b ? "EB" : e ? "E" : b ? "B" : "-";
    }
    return s;
  }
  int gold() { return w.protectedPrefs().getInt("CurrentMoney"); }

  // Declared before the world, because members are built in this order and destroyed in reverse:
  // the folder must exist before the world opens it and must outlive it.
  TempFolder folder;
  ProgressionWorld w;
};

}  // namespace

TEST(Shop, StartHidesTheButtonsMarksTheStartersOwnedAndShowsTheLocks) {
  Shop s(0, {{"Armor3Acik", 1}, {"Armor2Acik", 2}, {"Kilic8Acik", 1}});
  EXPECT_EQ(s.buttons(), "---");
  // kItemCount is the value for no selection.
  EXPECT_EQ(s.shop().selected(), EnvanterSecim::kItemCount);
  // The save held neither starter key, so the shop itself wrote both.
  EXPECT_EQ(s.w.prefs().getInt("Kilic1Acik"), 1);
  EXPECT_EQ(s.w.prefs().getInt("Kalkan1Acik"), 1);
  EXPECT_EQ(s.w.engine->clock().timeScale(), 1.0f);
  // Each overlay follows its own item's key, whatever its number says; 2 is not owned.
  struct Case {
    const char* lock;
    bool shown;
  } cases[] = {{"Items/Armor3/Lock", false}, {"Items/Armor2/Lock", true}, {"Items/Kilic8/Lock", false},
               {"Items/Kilic2/Lock", true},  {"Items/Yay2/Lock", true},   {"Items/Kalkan7/Lock", true}};
  for (const auto& c : cases) EXPECT_EQ(s.shown(c.lock), c.shown) << c.lock;
  // The field numbers do not follow the armour numbers: Kilit15 is the lock of Armor3 and Kilit16
  // that of Armor2. Rewiring them in number order would swap the two locks.
  EXPECT_EQ(s.shop().Kilit15.get(), s.w.obj("Canvas/Shop/Items/Armor3/Lock"));
  EXPECT_EQ(s.shop().Kilit16.get(), s.w.obj("Canvas/Shop/Items/Armor2/Lock"));
  EXPECT_EQ(s.shop().Kilit13.get(), s.w.obj("Canvas/Shop/Items/Kilic8/Lock"));
}

TEST(Shop, BuyingEquipmentNeedsThePriceAndSavesGoldAndOwnershipTogether) {
  struct Case {
    const char* item;
    const char* key;
    const char* pair;
    // Kilic2 is refused at 49 and bought at 50, Kilic6 is refused at 9 and bought at 10, so both
    // sides of the price are tried.
    int gold;
    bool bought;
  } cases[] = {{"Kilic2", "Kilic2Acik", "Pair1", 49, false}, {"Kilic2", "Kilic2Acik", "Pair1", 50, true},
               {"Kilic6", "Kilic6Acik", "Pair3", 9, false},  {"Kilic6", "Kilic6Acik", "Pair3", 10, true},
               {"Kalkan2", "Kalkan2Acik", "Pair2", 30, true}, {"Bozkurt", "BozkurtAcik", "Pair1", 250, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " with " + std::to_string(c.gold));
    // A new shop and folder for each case, so no gold or ownership carries over.
    Shop s(c.gold);
    ASSERT_TRUE(s.tap(std::string("Items/") + c.item));
    EXPECT_TRUE(s.shown(std::string(c.pair) + "/SatinAl"));
    EXPECT_FALSE(s.shown(std::string(c.pair) + "/Secim"));
    ASSERT_TRUE(s.tap(std::string(c.pair) + "/SatinAl"));
    OnDisk disk(s.folder.path());
    // Looked up after the buy tap, so it relies on the item staying selected through the purchase.
    const int cost = EnvanterSecim::info(s.shop().selected()).price;
    if (c.bought) {
      EXPECT_EQ(s.gold(), c.gold - cost);
      EXPECT_EQ(s.w.prefs().getInt(c.key), 1);
      EXPECT_FALSE(s.shown(std::string("Items/") + c.item + "/Lock"));
      EXPECT_FALSE(s.shown(std::string(c.pair) + "/SatinAl"));
      EXPECT_FALSE(s.shown(std::string(c.pair) + "/Secim")) << "equip shows only after another tap";
      EXPECT_EQ(disk.prot("CurrentMoney"), c.gold - cost);
      EXPECT_EQ(disk.plain(c.key), 1);
      ASSERT_TRUE(s.tap(std::string("Items/") + c.item));
      EXPECT_TRUE(s.shown(std::string(c.pair) + "/Secim"));
      EXPECT_FALSE(s.shown(std::string(c.pair) + "/SatinAl"));
    } else {
      EXPECT_EQ(s.gold(), c.gold);
      EXPECT_FALSE(s.w.prefs().hasKey(c.key));
      // The buy button shows whether or not the gold suffices; the price is checked when it is
      // tapped.
      EXPECT_TRUE(s.shown(std::string(c.pair) + "/SatinAl")) << "a refused purchase keeps its button";
      EXPECT_TRUE(s.shown(std::string("Items/") + c.item + "/Lock"));
      EXPECT_FALSE(disk.hasPlain(c.key));
      // Refused, the buy still saves what was pending.
      EXPECT_EQ(disk.plain("Kilic1Acik"), 1);
    }
  }
}

TEST(Shop, DraughtsAndArrowsAreBoughtAgainAndAgain) {
  // The 5 gold cover exactly one of each: the draught takes 3 and leaves 2, and the 50 arrows take
  // those 2.
  Shop s(5);
  // The starting amounts are read and not assumed, so the checks below depend only on the change.
  const int draughts = s.w.prefs().getInt("CurrentHeal");
  const int arrows = s.w.protectedPrefs().getInt("CurrentArrow");
  ASSERT_TRUE(s.tap("Items/Sifa"));
  EXPECT_EQ(s.buttons(), "B--");
  ASSERT_TRUE(s.tap("Pair1/SatinAl"));
  EXPECT_EQ(s.gold(), 2);
  EXPECT_EQ(s.w.prefs().getInt("CurrentHeal"), draughts + 1);
  EXPECT_EQ(s.w.text("Canvas/Shop/Heal"), std::to_string(draughts + 1));
  EXPECT_EQ(s.buttons(), "---") << "the buy button hides after one purchase";
  // The arrows need a tap of their own, because the first purchase hid the buy button that both
  // items share.
  ASSERT_TRUE(s.tap("Items/Ok"));
  ASSERT_TRUE(s.tap("Pair1/SatinAl"));
  EXPECT_EQ(s.gold(), 0);
  EXPECT_EQ(s.w.protectedPrefs().getInt("CurrentArrow"), arrows + 50);
  EXPECT_EQ(s.w.text("Canvas/Shop/Arrows"), std::to_string(arrows + 50));
  EXPECT_EQ(s.w.text("Canvas/Shop/Gold"), "0");
  OnDisk disk(s.folder.path());
  EXPECT_EQ(disk.prot("CurrentArrow"), arrows + 50);
  EXPECT_EQ(disk.plain("CurrentHeal"), draughts + 1);
  // Short of gold: nothing.
  ASSERT_TRUE(s.tap("Items/Ok"));
  ASSERT_TRUE(s.tap("Pair1/SatinAl"));
  EXPECT_EQ(s.w.protectedPrefs().getInt("CurrentArrow"), arrows + 50);
  EXPECT_EQ(s.gold(), 0);
  // Equipping a consumable does nothing but save.
  s.shop().Secim();
  EXPECT_FALSE(s.w.prefs().hasKey("Sifa"));
}

TEST(Shop, TheAlwaysOwnedItemsOfferTheirEquipButton) {
  Shop s(1000);
  struct Case {
    const char* item;
    const char* buttons;
  } cases[] = {{"Kilic1", "E--"}, {"Yay1", "E--"}, {"Armor1", "E--"}, {"Kalkan1", "EE-"}};  // pair 1 keeps showing
  // One shop runs through all the cases, so their order matters. Kalkan1 uses pair 2 and comes
  // last, while pair 1 still shows the equip button from Armor1, which gives "EE-".
  for (const auto& c : cases) {
    ASSERT_TRUE(s.tap(std::string("Items/") + c.item));
    EXPECT_EQ(s.buttons(), c.buttons) << c.item;
  }
  // Armour 1 needs no key at all.
  Shop bare(0, {{"Kilic1Acik", 0}});
  ASSERT_TRUE(bare.tap("Items/Armor1"));
  EXPECT_EQ(bare.buttons(), "E--");
}

TEST(Shop, EquippingWritesTheWholeGroupHidesTheEquipButtonAndSaves) {
  struct Case {
    const char* item;
    const char* owned;
    const char* pair;
    // The keys to check after equipping: 1 for the chosen item and 0 for the others of its kind.
    // For Kalkan5 only a sample of the shields is listed.
    std::vector<std::pair<const char*, int>> group;
  } cases[] = {
      {"Kilic6", "Kilic6Acik", "Pair3",
       {{"Kilic1", 0}, {"Kilic2", 0}, {"Kilic3", 0}, {"Kilic4", 0}, {"Kilic5", 0}, {"Kilic6", 1}, {"Kilic7", 0},
        {"Kilic8", 0}}},
      {"Armor2", "Armor2Acik", "Pair1", {{"Armor1", 0}, {"Armor2", 1}, {"Armor3", 0}}},
      {"Yay3", "Yay3Acik", "Pair1", {{"Yay1", 0}, {"Yay2", 0}, {"Yay3", 1}}},
      {"Kalkan5", "Kalkan5Acik", "Pair2", {{"Kalkan1", 0}, {"Kalkan5", 1}, {"Kalkan7", 0}}},
      {"Bozkurt", "BozkurtAcik", "Pair1", {{"Bozkurt", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Other items of the same kinds start out equipped, so a missed reset shows up; a key that was
    // never set would read as 0 anyway. The ownership key lets the item be equipped without buying
    // it.
    Shop s(0, {{c.owned, 1}, {"Kilic3", 1}, {"Armor3", 1}, {"Yay2", 1}, {"Kalkan7", 1}});
    ASSERT_TRUE(s.tap(std::string("Items/") + c.item));
    ASSERT_TRUE(s.shown(std::string(c.pair) + "/Secim"));
    ASSERT_TRUE(s.tap(std::string(c.pair) + "/Secim"));
    EXPECT_FALSE(s.shown(std::string(c.pair) + "/Secim"));
    OnDisk disk(s.folder.path());
    for (auto& [key, value] : c.group) {
      EXPECT_EQ(s.w.prefs().getInt(key), value) << key;
      EXPECT_EQ(disk.plain(key), value) << key << " on disk";
    }
  }
}

// A select leaves the other pairs' buttons showing, so a buy button left by an earlier tap
// acts on the item under selection: an owned one is never charged for again, and a stale
// equip button never equips an item not owned.
TEST(Shop, StaleButtonsNeverBuyTwiceOrEquipWhatIsNotOwned) {
  Shop s(100, {{"Kilic6Acik", 1}});
  ASSERT_TRUE(s.tap("Items/Kalkan6"));  // not owned, pair 3: buy shows
  EXPECT_EQ(s.buttons(), "--B");
  ASSERT_TRUE(s.tap("Items/Kilic1"));  // owned, pair 1: pair 3 stays as it was
  EXPECT_EQ(s.buttons(), "E-B");
  ASSERT_TRUE(s.tap("Pair3/SatinAl"));
  EXPECT_EQ(s.gold(), 100);
  EXPECT_FALSE(s.w.prefs().hasKey("Kalkan6Acik"));

  // Called directly with an owned item selected, the buy is refused and still saves.
  s.w.prefs().setInt("Marker", 1);
  // Calling the methods goes round the buttons, which would offer equip for an owned item, so the
  // refusal has to come from the purchase itself.
  s.shop().Kilic6Sec();
  s.shop().SatinAl();
  EXPECT_EQ(s.gold(), 100);
  OnDisk afterBuy(s.folder.path());
  EXPECT_EQ(afterBuy.plain("Marker"), 1);

  // Equipping an item not owned is refused and still saves.
  s.w.prefs().setInt("Marker", 2);
  s.shop().Kilic3Sec();
  s.shop().Secim();
  EXPECT_FALSE(s.w.prefs().hasKey("Kilic3"));
  OnDisk afterEquip(s.folder.path());
  // The marker went from 1 to 2 before this step, so the save made by the refused buy cannot pass
  // for this one.
  EXPECT_EQ(afterEquip.plain("Marker"), 2);

  // Without a selection both only save.
  s.shop().SetFalseAllBools();
  s.shop().SatinAl();
  s.shop().Secim();
  EXPECT_EQ(s.gold(), 100);
}

TEST(Shop, APurchaseWithoutTheCountersIsRefusedWithOneLine) {
  ProgressionWorld w;
  // The shop stands alone here, with no MoneyManager to pay from.
  w.loadScene(R"([{"name": "Shop", "components": [{"type": "EnvanterSecim"}]}])");
  auto* shop = w.comp<EnvanterSecim>("Shop");
  shop->Kilic2Sec();
  shop->SatinAl();
  EXPECT_FALSE(w.prefs().hasKey("Kilic2Acik"));
  int lines = 0;
  // find() compared with npos adds 1 for each matching line and 0 for the others. The total must
  // be exactly 1, so the refusal is reported and not repeated.
  for (const auto& l : w.log().lines()) lines += l.text.find("no MoneyManager") != std::string::npos;
  EXPECT_EQ(lines, 1);
}
