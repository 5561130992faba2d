/*
 * Loads a hero and a HUD with the gold, draught and arrow counters, calls their methods as buttons
 * and game events would, and compares fields, labels, stored values and held inputs. Gold and
 * arrows are kept in protectedPrefs, draughts in prefs, and every starting value must be stored
 * before the scene loads, since the counters read it then. Delays are checked by running the world
 * to just before and just after the moment. The Aiming tests follow one rule through many paths:
 * the LT input is held only while the hero may aim.
 */
#include <gtest/gtest.h>

#include "platform/kit/ItemManager.h"
#include "platform/ui/Button.h"
#include "progression/ArrowManager.h"
#include "progression/CanBari.h"
#include "progression/CanManager.h"
#include "progression/MoneyManager.h"
#include "progression/Silah.h"
#include "progression/ProgressionWorld.h"

using namespace kalkan;
using kalkan::test::OnDisk;
using kalkan::test::ProgressionWorld;
using kalkan::test::TempFolder;

namespace {

// Component entries joined by commas, ready to go into the HUD's component list; a test may append
// more in the same form.
const std::string kAllCounters = std::string(ProgressionWorld::kMoney) + ", " + ProgressionWorld::kDraughts + ", " +
                                 ProgressionWorld::kArrows;

std::string counterScene(int maxHealth = 100) {
  return "[" + ProgressionWorld::hero(maxHealth) + ", " + ProgressionWorld::hud(kAllCounters) + "]";
}

TEST(Counters, LoadStoredValuesOrWriteFirstRunDefaults) {
  struct Case {
    const char* name;
    bool stored;
    int gold, draughts, arrows;
  };
  // A stored 0 (or a negative value) is used as it is; only an absent key gets its default.
  for (Case c : {Case{"empty store", false, 0, 1, 100}, Case{"stored zeros", true, 0, 0, 0},
                 Case{"stored values", true, -10, 3, 7}}) {
    SCOPED_TRACE(c.name);
    ProgressionWorld w;
    // Each key must go to its own store. A draught count written to protectedPrefs would not be
    // found, and the counter would start from its default of 1.
    if (c.stored) {
      w.protectedPrefs().setInt("CurrentMoney", c.gold);
      w.prefs().setInt("CurrentHeal", c.draughts);
      w.protectedPrefs().setInt("CurrentArrow", c.arrows);
    }
    w.loadScene(counterScene());
    EXPECT_EQ(w.field<MoneyManager>("HUD", "currentGold"), c.gold);
    EXPECT_EQ(w.field<CanManager>("HUD", "currentCan"), c.draughts);
    EXPECT_EQ(w.field<ArrowManager>("HUD", "currentOk"), c.arrows);
    for (const char* label : {"HUD/Gold", "HUD/Gold2", "HUD/Gold3"}) EXPECT_EQ(w.text(label), std::to_string(c.gold));
    EXPECT_EQ(w.text("HUD/Heal"), std::to_string(c.draughts));
    EXPECT_EQ(w.text("HUD/Arrows"), std::to_string(c.arrows));
    // The default gold is 0, so the comparison below might hold even for an absent key; this shows
    // that the first run really wrote it.
    ASSERT_TRUE(w.protectedPrefs().hasKey("CurrentMoney"));
    EXPECT_EQ(w.protectedPrefs().getInt("CurrentMoney"), c.gold);
    EXPECT_EQ(w.prefs().getInt("CurrentHeal"), c.draughts);
    EXPECT_EQ(w.protectedPrefs().getInt("CurrentArrow"), c.arrows);
  }
}

// The loader must reject the field and name it in the report, so a scene file cannot hand out
// gold.
TEST(Counters, CountersAreRuntimeStateThatSceneDataCannotSet) {
  ProgressionWorld w;
  LoadReport r;
  w.parse(R"([{"name": "HUD", "components": [{"type": "MoneyManager", "currentGold": 500}]}])", r);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.str().find("currentGold"), std::string::npos) << r.str();
}

// OnDisk reads the folder separately from the running world, which tells a saved value from one
// that is only in memory. Gold goes 20 - 30 = -10, then + 15 = 5; arrows start at the default 100,
// then - 30 + 5 = 75.
TEST(Counters, GoldAndArrowChangesAreSavedAtOnceDraughtsWaitForTheNextSave) {
  TempFolder dir;
  ProgressionWorld w(dir.path());
  w.protectedPrefs().setInt("CurrentMoney", 20);
  w.loadScene(counterScene());
  auto* mm = w.comp<MoneyManager>("HUD");
  auto* cm = w.comp<CanManager>("HUD");
  auto* am = w.comp<ArrowManager>("HUD");

  mm->ReduceMoney(30);  // no bound: the shop tests the price, other callers may not
  EXPECT_EQ(w.text("HUD/Gold"), "-10");
  EXPECT_EQ(OnDisk(dir.path()).prot("CurrentMoney"), -10);
  mm->AddMoney(15);
  EXPECT_EQ(w.text("HUD/Gold3"), "5");
  EXPECT_EQ(OnDisk(dir.path()).prot("CurrentMoney"), 5);

  am->ReduceArrow(30);
  am->AddArrow(5);
  EXPECT_EQ(w.text("HUD/Arrows"), "75");
  EXPECT_EQ(OnDisk(dir.path()).prot("CurrentArrow"), 75);

  cm->AddCan(2);
  cm->ReduceCan(1);
  EXPECT_EQ(w.text("HUD/Heal"), "2");
  EXPECT_EQ(w.prefs().getInt("CurrentHeal"), 2);
  EXPECT_EQ(OnDisk(dir.path()).plain("CurrentHeal"), 1);  // the first-run default, carried by the gold's save
  // Adding nothing still saves, and the save takes the waiting draught count along with it: the
  // file goes from 1 to 2.
  mm->AddMoney(0);
  EXPECT_EQ(OnDisk(dir.path()).plain("CurrentHeal"), 2);
}

// The bonus grows with the whole hundreds of the maximum. Kalkan2 gives 25 for each: 1000 has ten,
// so 250 more, while 150 has one, so 25 more and not 37. Shield and armour bonuses both count when
// the hero has both.
TEST(Counters, ShieldAndArmourRaiseTheHeroOneSecondAfterStart) {
  struct Case {
    int max;
    const char* shield;  // key set to `flag`
    int flag;
    const char* armour;
    int expected;
  };
  for (Case c : {Case{1000, "Kalkan2", 1, nullptr, 1250}, Case{1000, "Kalkan5", 1, nullptr, 2000},
                 Case{150, "Kalkan2", 1, nullptr, 175},  // 150 / 100 truncates to 1
                 Case{1000, "Kalkan1", 1, "Armor3", 3000}, Case{1000, "Kalkan7", 1, "Armor2", 2800},
                 Case{1000, "Kalkan4", 2, nullptr, 1000},  // a flag means yes only at exactly 1
                 Case{1000, nullptr, 0, nullptr, 1000}}) {
    SCOPED_TRACE(std::to_string(c.max) + " " + (c.shield ? c.shield : "-") + " " + (c.armour ? c.armour : "-"));
    ProgressionWorld w;
    if (c.shield) w.prefs().setInt(c.shield, c.flag);
    if (c.armour) w.prefs().setInt(c.armour, 1);
    w.loadScene(counterScene(c.max));
    // The wound makes the refill visible. A hero who gets a bonus ends at the new full health, for
    // example 1250, while one without stays at 950 of 1000.
    w.heroChar().damage(50);
    // The two runs stop at 0.9 and 1.1 seconds, on either side of the one-second delay.
    w.run(0.9f);
    EXPECT_EQ(w.heroChar().getMaxHealth(), c.max);
    w.run(0.2f);
    EXPECT_EQ(w.heroChar().getMaxHealth(), c.expected);
    const float hurt = static_cast<float>(c.max - 50);
    EXPECT_FLOAT_EQ(w.heroChar().getCurrentHealth(), c.expected == c.max ? hurt : static_cast<float>(c.expected));
  }
}

// Both keys would raise the maximum in another scene. In the menu the call is not even scheduled,
// so no bonus is left waiting to arrive later.
TEST(Counters, NoHealthBonusInTheMenuScene) {
  ProgressionWorld w;
  w.prefs().setInt("Kalkan5", 1);
  w.prefs().setInt("Armor3", 1);
  w.loadScene(counterScene(1000), "Menu");
  w.run(2.0f);
  EXPECT_EQ(w.heroChar().getMaxHealth(), 1000);
  EXPECT_FALSE(w.comp<CanManager>("HUD")->isScheduled());
}

// A draught is spent only when all three conditions hold: one is in stock, the hero is alive and
// health is below the maximum. Each refusal shows the same message and leaves health and stock
// alone.
TEST(Counters, DrinkingRefillsAHurtLivingHeroElseHealthIsFull) {
  struct Case {
    const char* name;
    int draughts;
    float damage;
    bool drinks;
  };
  for (Case c : {Case{"hurt", 1, 40, true}, Case{"no draught left", 0, 40, false},
                 Case{"health already full", 2, 0, false}, Case{"dead", 1, 1000, false}}) {
    SCOPED_TRACE(c.name);
    ProgressionWorld w;
    w.prefs().setInt("CurrentHeal", c.draughts);
    w.loadScene("[" + ProgressionWorld::hero() + ", " +
                ProgressionWorld::hud(kAllCounters + ", " + ProgressionWorld::referee(R"("experienceBase": 5)")) + "]");
    w.heroChar().damage(c.damage);
    // Brings the bar down to the wounded health first. Without this a bar still at full scale
    // would pass the later check even if drinking never updated it.
    w.comp<CanBari>("HUD")->BarUpdate();
    const float before = w.heroChar().getCurrentHealth();
    w.comp<CanManager>("HUD")->CanFulle();
    if (c.drinks) {
      EXPECT_FLOAT_EQ(w.heroChar().getCurrentHealth(), 100.0f);
      EXPECT_EQ(w.prefs().getInt("CurrentHeal"), c.draughts - 1);
      EXPECT_EQ(w.text("HUD/Heal"), std::to_string(c.draughts - 1));
      EXPECT_FLOAT_EQ(w.scaleX("HUD/HealthBar"), 1.0f);  // the bar was told
      EXPECT_EQ(w.heroMessage(), "");
    } else {
      EXPECT_FLOAT_EQ(w.heroChar().getCurrentHealth(), before);
      EXPECT_EQ(w.prefs().getInt("CurrentHeal"), c.draughts);
      EXPECT_EQ(w.heroMessage(), "Health is Full");
    }
  }
}

// The pointers are null until load() is called, and load() fetches them again each time because a
// test may load a second scene into the same world.
struct Aiming : ::testing::Test {
  ProgressionWorld w;
  ArrowManager* am = nullptr;
  Button* aimButton = nullptr;
  void load(int arrows) {
    w.protectedPrefs().setInt("CurrentArrow", arrows);
    w.loadScene(counterScene());
    am = w.comp<ArrowManager>("HUD");
    aimButton = w.comp<Button>("HUD/AimButton");
  }
  // The aim is recorded twice, as the LT button held in the input and as the manager's isInUse
  // field. Tests look at both, since one left behind would leave the hero aiming or the next press
  // doing the opposite.
  bool lt() { return w.input().buttonHeld("LT"); }
  bool inUse() { return w.field<ArrowManager>("HUD", "isInUse").get<bool>(); }
};

TEST_F(Aiming, StartReleasesTheAimAndAttackInputs) {
  // The buttons are pressed before the load, so the manager's start has something to release.
  for (const char* b : {"LT", "RB", "RT"}) w.input().setButtonDown(b);
  load(10);
  for (const char* b : {"LT", "RB", "RT"}) EXPECT_FALSE(w.input().buttonHeld(b)) << b;
  EXPECT_FALSE(inUse());
  EXPECT_EQ(w.field<ArrowManager>("HUD", "Aim"), false);
}

TEST_F(Aiming, AimButtonTogglesTheAimAndRestsHalfASecond) {
  load(10);
  am->AimBut();
  EXPECT_TRUE(lt());
  EXPECT_TRUE(inUse());
  EXPECT_FALSE(aimButton->interactable());
  w.run(0.45f);
  EXPECT_FALSE(aimButton->interactable());
  w.run(0.1f);
  EXPECT_TRUE(aimButton->interactable());
  am->AimBut();
  EXPECT_FALSE(lt());
  EXPECT_FALSE(inUse());
  EXPECT_FALSE(w.active("HUD/OkYetersiz"));

  // Lets the rest begun by the second press run out, so that the two-second rest is measured
  // alone: still off after 1.9 seconds, on again after 2.1.
  w.run(0.6f);
  am->BtnDontUse2Second();
  w.run(1.9f);
  EXPECT_FALSE(aimButton->interactable());
  w.run(0.2f);
  EXPECT_TRUE(aimButton->interactable());
}

TEST_F(Aiming, NoStoredArrowOrWaterRefusesToAim) {
  load(0);
  am->AimBut();
  EXPECT_FALSE(lt());
  EXPECT_TRUE(w.active("HUD/OkYetersiz"));
  EXPECT_FALSE(aimButton->interactable());  // rests all the same
  w.run(0.55f);
  EXPECT_TRUE(aimButton->interactable());

  // The stored count decides, not the counter the labels show.
  w.protectedPrefs().setInt("CurrentArrow", 3);
  // Swimmming is a static member, one value for the whole program rather than part of this world,
  // so a test that sets it must mind what comes after.
  Silah::Swimmming = true;
  am->AimBut();
  EXPECT_FALSE(lt());
  Silah::Swimmming = false;
  am->AimBut();
  EXPECT_TRUE(lt());
}

// The conditions that refuse a new aim must not block letting go of one already held, or LT would
// stay down with no way to release it.
TEST_F(Aiming, AHeldAimIsAlwaysReleased) {
  enum Then { LastArrowShot, Swimming };
  for (Then then : {LastArrowShot, Swimming}) {
    SCOPED_TRACE(then == LastArrowShot ? "last arrow shot" : "swimming");
    // Both rounds share the fixture's world, so the input and the static flag are cleared before
    // the scene is loaded again.
    w.input().reset();
    Silah::Swimmming = false;
    load(1);
    am->AimBut();
    ASSERT_TRUE(lt());
    w.run(0.6f);
    if (then == LastArrowShot) am->ReduceArrow(1);
    else Silah::Swimmming = true;
    am->AimBut();
    EXPECT_FALSE(lt());
    EXPECT_FALSE(inUse());
    // ...and with nothing held it is not taken up again.
    w.run(0.6f);
    am->AimBut();
    EXPECT_FALSE(lt());
  }
}

TEST_F(Aiming, WithoutArrowsTheBowAimModeStaysOff) {
  // The mode hides HUD/Buttons, so finding it active below confirms that AimChanger did nothing.
  load(0);
  am->AimChanger();  // no arrows: nothing
  EXPECT_EQ(w.field<ArrowManager>("HUD", "Aim"), false);
  EXPECT_TRUE(w.active("HUD/Buttons"));

  am->HorseAddArrow(-1);  // not in the mode: counter kept, notice shown
  EXPECT_EQ(w.field<ArrowManager>("HUD", "currentOk"), 0);
  EXPECT_TRUE(w.active("HUD/OkYetersiz"));
  EXPECT_FALSE(lt());  // at 0 arrows nothing ever presses the aim
}

// Aim is the bow mode entered with AimChanger; holding LT through AimBut is separate. Each shot
// lowers the counter and the stored count, 2 to 1 to 0, and the shot that reaches 0 leaves the
// mode, brings the buttons back, shows the notice and releases LT.
TEST_F(Aiming, HorsebackShotsCountWhileAimingAndTheLastEndsTheMode) {
  load(2);
  am->AimChanger();
  EXPECT_EQ(w.field<ArrowManager>("HUD", "Aim"), true);
  EXPECT_FALSE(w.active("HUD/Buttons"));
  EXPECT_FALSE(w.active("HUD/SwordButton"));
  am->AimBut();
  ASSERT_TRUE(lt());

  am->HorseAddArrow(-1);
  EXPECT_EQ(w.text("HUD/Arrows"), "1");
  EXPECT_EQ(w.protectedPrefs().getInt("CurrentArrow"), 1);
  EXPECT_TRUE(lt());
  am->HorseAddArrow(-1);
  EXPECT_EQ(w.field<ArrowManager>("HUD", "currentOk"), 0);
  EXPECT_EQ(w.field<ArrowManager>("HUD", "Aim"), false);
  EXPECT_TRUE(w.active("HUD/Buttons"));
  EXPECT_TRUE(w.active("HUD/SwordButton"));
  EXPECT_TRUE(w.active("HUD/OkYetersiz"));
  EXPECT_FALSE(lt());
  EXPECT_FALSE(inUse());

  // Out of arrows without holding the aim: still released, never pressed.
  am->AddArrow(1);
  am->AimChanger();
  // LT is not held here, so ending the mode by toggling the aim would press it. The release has to
  // be a plain release.
  am->HorseAddArrow(-1);
  EXPECT_FALSE(lt());
  EXPECT_FALSE(inUse());
}

TEST_F(Aiming, EnteringWaterEndsTheBowAimMode) {
  load(5);
  am->AimFalser();  // not in the mode: nothing
  EXPECT_TRUE(w.active("HUD/Buttons"));
  am->AimChanger();
  am->AimBut();
  // The flag is still false at this point: AimFalser itself ends the mode and lets go of the aim,
  // without looking for water.
  am->AimFalser();
  EXPECT_EQ(w.field<ArrowManager>("HUD", "Aim"), false);
  EXPECT_TRUE(w.active("HUD/Buttons"));
  EXPECT_TRUE(w.active("HUD/SwordButton"));
  EXPECT_FALSE(lt());
  Silah::Swimmming = true;
  am->AimChanger();  // refused in the water
  EXPECT_EQ(w.field<ArrowManager>("HUD", "Aim"), false);
}

// The count is set, not added to: 80 stored arrows become 50.
TEST(Counters, KitArrowStockIsSetToFiftyAndHandedToTheHero) {
  ProgressionWorld w;
  w.protectedPrefs().setInt("CurrentArrow", 80);
  w.loadScene(counterScene());
  w.comp<ArrowManager>("HUD")->OyunaOkEkle();
  EXPECT_EQ(w.field<ArrowManager>("HUD", "currentOk"), 50);
  EXPECT_EQ(w.protectedPrefs().getInt("CurrentArrow"), 50);
  EXPECT_EQ(w.text("HUD/Arrows"), "80");  // the label waits for the next shown change
  // The hero's kit item gets its own amount of 9999, which is not the counter's 50; the two
  // numbers are kept apart.
  const ItemManager::Item* arrows = w.comp<ItemManager>("Hero")->findItem(ArrowManager::kArrowItemId);
  ASSERT_TRUE(arrows);
  EXPECT_EQ(arrows->amount, 9999);
}

}  // namespace
