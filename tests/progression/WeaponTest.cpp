/*
 * Follows the hero's weapons from the saved keys to what is held in hand, through the switch
 * button, riding and swimming. The scene built by level() wires the pieces together with event
 * calls: the item manager, the horse and the button call into Silah, which equips items and
 * changes the picture and panels. Much of this happens on timers, so the tests run the world to
 * just before and just after a delay and check both sides. Silah::Mount and Silah::Swimmming are
 * static flags shared by all Silah objects, and some tests set the second one directly instead of
 * using the water.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/kit/Horse.h"
#include "platform/kit/ItemManager.h"
#include "platform/kit/SwimmingAction.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "progression/ArrowManager.h"
#include "progression/ProgressionWorld.h"
#include "progression/Silah.h"

using namespace kalkan;
using kalkan::test::ProgressionWorld;

namespace {

// Two states are enough to tell a bow that was put back to "Rest" from one still in "Draw".
const char* kAnimator = R"({"type": "Animator", "graph": {"states": [{"name": "Rest"}, {"name": "Draw"}]}})";

// A level's hero, weapon-switch button, water, horse and control panels.
std::string level() {
  // The raw string is cut twice to splice in the same animator, once for the hero's bow and once
  // for the horse's rig. The water box is 10 deep around z = 30, so it spans 25 to 35 and an
  // object at the origin is well outside. The "call" paths must match the object names below,
  // since they are the only link between the horse's events and Silah.
  return std::string(R"([
    {"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [200, 200]}]}]},
    {"name": "Hero", "tag": "Player", "components": [
      {"type": "PlayerCharacter"}, {"type": "PlayerInputController"},
      {"type": "ItemManager", "onReady": [{"call": "HUD/Switch#Silah.Started"}]},
      {"type": "SwimmingAction", "theAM": "HUD/Switch#ArrowManager"},
      {"type": "BowControl"},
      {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}],
     "children": [{"name": "Bow", "components": [)") +
         kAnimator + R"(]}]},
    {"name": "Water", "layer": "Triggers", "position": [0, 0, 30], "components": [
      {"type": "BoxShape", "size": [10, 6, 10], "isTrigger": true}]},
    {"name": "Horse", "position": [2, 0, 0], "components": [
      {"type": "Horse", "onMount": [{"call": "HUD/Switch#Silah.Bin"}, {"call": "HUD#MountedStartEnd.Mounted"}],
       "onDismount": [{"call": "HUD/Switch#Silah.In"}, {"call": "HUD#MountedStartEnd.UnMounted"}],
       "onStartSwimming": [{"call": "Horse#HorseDamageable.SwimEnter"}],
       "onStopSwimming": [{"call": "Horse#HorseDamageable.SwimExit"}]},
      {"type": "HorseDamageable"}, {"type": "HorseBow"},
      {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.6, "height": 2}],
     "children": [{"name": "Rig", "components": [)" +
         kAnimator + R"(]}]},
    {"name": "HUD", "components": [{"type": "MountedStartEnd", "ThirdUI": "HUD/OnFoot", "HorseUI": "HUD/Riding"}],
     "children": [
      {"name": "OnFoot", "children": [{"name": "SwordUi"}, {"name": "BowUi", "active": false}]},
      {"name": "Riding", "active": false, "children": [{"name": "Actions"}, {"name": "Sword"}, {"name": "Action", "active": false}]},
      {"name": "Switch", "components": [
        {"type": "Image", "sprite": "Button"}, {"type": "Button", "interactable": false, "onClick": [{"call": "HUD/Switch#Silah.SilahDegistir"}]},
        {"type": "Silah", "amount": 1, "SwordUi": "HUD/OnFoot/SwordUi", "BowUi": "HUD/OnFoot/BowUi", "Swrd": "SwordIcon",
         "BW": "BowIcon", "ActionButton": "HUD/Riding/Action"},
        {"type": "ArrowManager", "Player": "Hero", "Buttons": "HUD/Riding/Actions", "SwordButton": "HUD/Riding/Sword"}]}]}])";
}

struct Level {
  explicit Level(std::initializer_list<std::pair<const char*, int>> keys = {}) {
    // The keys go in before the scene loads, so the components already find them when they start.
    for (auto& [k, v] : keys) w.prefs().setInt(k, v);
    w.loadScene(level());
  }
  Silah& silah() { return *w.comp<Silah>("HUD/Switch"); }
  ItemManager& items() { return *w.comp<ItemManager>("Hero"); }
  // Gives -1 when nothing is held, as does shield().
  int hand() { return items().equippedId(ItemManager::kWeaponArea); }
  int shield() { return items().equippedId(ItemManager::kShieldArea); }
  std::string picture() { return w.comp<Image>("HUD/Switch")->sprite().name; }
  bool switchUsable() { return w.comp<Button>("HUD/Switch")->interactable(); }
  Horse& horse() { return *w.comp<Horse>("Horse"); }
  // Until the sword and then the shield are in hand after the level starts.
  void armed() { w.run(1.1f); }
  ProgressionWorld w;
};

}  // namespace

TEST(Weapons, TheSavedChoiceBecomesKitItemIds) {
  struct Case {
    std::vector<std::pair<const char*, int>> keys;
    int sword, shield, bow;
  } cases[] = {
      {{}, 23, 29, 20},
      {{{"Kilic3", 1}, {"Kilic6", 1}}, 4, 29, 20},  // conflicting keys: the later one wins
      {{{"Kilic8", 1}, {"Kalkan7", 1}, {"Yay2", 1}}, 6, 3, 0},
      {{{"Kalkan2", 1}, {"Kalkan6", 1}, {"Yay2", 1}, {"Yay3", 1}}, 23, 2, 1},
      {{{"Kilic2", 2}, {"Kalkan3", -1}, {"Yay3", 2}}, 23, 29, 20},  // only 1 means yes
  };
  for (const auto& c : cases) {
    // A new world for each case keeps the keys of one case from leaking into the next.
    ProgressionWorld w;
    for (auto& [k, v] : c.keys) w.prefs().setInt(k, v);
    EXPECT_EQ(Silah::swordId(w.prefs()), c.sword);
    EXPECT_EQ(Silah::shieldId(w.prefs()), c.shield);
    EXPECT_EQ(Silah::bowId(w.prefs()), c.bow);
  }
  // An empty store gets the default sword and shield written (not saved).
  Level l;
  EXPECT_EQ(l.w.prefs().getInt("Kilic1"), 1);
  EXPECT_EQ(l.w.prefs().getInt("Kalkan1"), 1);
  // The getters on the component agree with the static lookups for an empty store: 23, 29 and 20,
  // as in the first case above.
  EXPECT_EQ(l.silah().getKilicId(), 23);
  EXPECT_EQ(l.silah().getKalkanId(), 29);
  EXPECT_EQ(l.silah().getYayId(), 20);
}

TEST(Weapons, StartedHandsOverTheChoiceSwordFirstThenTheShield) {
  Level l({{"Kilic2", 1}, {"Yay3", 1}});
  l.w.run(0.45f);
  // The items are already in the inventory while the hands are still empty, so adding and
  // equipping are separate steps.
  EXPECT_EQ(l.items().items().size(), 3u);
  EXPECT_EQ(l.hand(), -1);
  l.w.run(0.1f);
  EXPECT_EQ(l.hand(), 24);
  EXPECT_EQ(l.shield(), -1) << "the shield follows half a second later";
  EXPECT_TRUE(l.silah().swordInHand());
  // The button pictures the weapon a click would take up, not the one in hand: the bow's icon
  // while the sword is held.
  EXPECT_EQ(l.picture(), "BowIcon");
  EXPECT_TRUE(l.w.active("HUD/OnFoot/SwordUi"));
  EXPECT_FALSE(l.w.active("HUD/OnFoot/BowUi"));
  l.w.run(0.5f);
  EXPECT_EQ(l.shield(), 29);
}

TEST(Weapons, TheSwitchButtonTakesUpTheBowAndRestsForTwoSeconds) {
  Level l;
  l.armed();
  EXPECT_FALSE(l.switchUsable());
  l.w.run(1.5f);  // 2.5 s after creation
  ASSERT_TRUE(l.switchUsable());
  auto& arrows = *l.w.comp<ArrowManager>("HUD/Switch");
  // Set before AimBut() so that the aim is really held when the click comes. Without the assertion
  // below, the later check that the aim was released could pass without testing anything.
  l.w.protectedPrefs().setInt("CurrentArrow", 5);
  arrows.AimBut();
  ASSERT_TRUE(arrows.holdsAim());
  ASSERT_TRUE(l.w.comp<Button>("HUD/Switch")->click());
  EXPECT_EQ(l.hand(), 20);
  EXPECT_EQ(l.shield(), 29) << "the shield stays with the bow";
  EXPECT_EQ(l.picture(), "SwordIcon");
  EXPECT_TRUE(l.w.active("HUD/OnFoot/BowUi"));
  EXPECT_FALSE(l.w.active("HUD/OnFoot/SwordUi"));
  EXPECT_FALSE(arrows.holdsAim()) << "taking up the bow releases the aim";
  // Stops 0.1 s short of the two second rest, so the click must be refused and the bow must stay
  // in hand.
  l.w.run(1.9f);
  EXPECT_FALSE(l.w.comp<Button>("HUD/Switch")->click()) << "resting";
  EXPECT_EQ(l.hand(), 20);
  l.w.run(0.2f);
  // Comes 2.1 s after the first click, so the refused click in between did not start the rest
  // over.
  ASSERT_TRUE(l.w.comp<Button>("HUD/Switch")->click());
  EXPECT_EQ(l.hand(), 23);
  EXPECT_EQ(l.picture(), "BowIcon");
}

TEST(Weapons, RidingTakesTheShieldOffAndMovesTheWaterForTheHorse) {
  Level l;
  l.armed();
  ASSERT_TRUE(l.horse().mount());
  EXPECT_TRUE(Silah::Mount);
  EXPECT_EQ(l.shield(), -1);
  EXPECT_EQ(l.hand(), 23);
  // The water object itself changes layer, from "Triggers" in the scene to "Water", for as long as
  // the hero rides.
  EXPECT_EQ(l.w.obj("Water")->layer(), layerIndex("Water"));
  // The riding panel around this button is still off here, so the check looks at the button's own
  // flag.
  EXPECT_TRUE(l.w.active("HUD/Riding/Action"));
  // The panels: neither for 2 s, then the horseback one.
  EXPECT_FALSE(l.w.active("HUD/OnFoot"));
  // 1.9 s and then 0.2 s more put one check on each side of the two second wait.
  l.w.run(1.9f);
  EXPECT_FALSE(l.w.active("HUD/Riding"));
  l.w.run(0.2f);
  EXPECT_TRUE(l.w.active("HUD/Riding"));
  // Taking up the sword while riding brings no shield.
  l.silah().OkSec();
  // The bow was taken up just before, so this is a real change back to the sword.
  l.silah().SilahSec();
  EXPECT_EQ(l.hand(), 23);
  EXPECT_FALSE(l.silah().isScheduled("KalkanSec"));
  // Twice the half second after which a shield would follow the sword on foot, so a late one would
  // show up here.
  l.w.run(1.0f);
  EXPECT_EQ(l.shield(), -1);

  // Dismounting: the water back on "Triggers", both bow animators back at rest.
  l.w.comp<Animator>("Hero/Bow")->play("Draw");
  // Both animators are moved off "Rest" first, otherwise the checks after dismounting would hold
  // without any reset. No frame runs between the dismount and those checks, so the reset has to
  // happen inside the dismount call.
  l.w.comp<Animator>("Horse/Rig")->play("Draw");
  l.horse().dismount();
  EXPECT_FALSE(Silah::Mount);
  EXPECT_EQ(l.w.obj("Water")->layer(), layerIndex("Triggers"));
  EXPECT_TRUE(l.w.comp<Animator>("Hero/Bow")->currentState().isName("Rest"));
  EXPECT_TRUE(l.w.comp<Animator>("Horse/Rig")->currentState().isName("Rest"));
  EXPECT_TRUE(l.w.comp<Animator>("Hero/Bow")->enabled());
  l.w.run(2.1f);
  EXPECT_TRUE(l.w.active("HUD/OnFoot"));
  EXPECT_FALSE(l.w.active("HUD/Riding"));
}

TEST(Weapons, WaterOnFootEmptiesTheHandsAndGivesThemBackAfterwards) {
  Level l;
  l.armed();
  auto& arrows = *l.w.comp<ArrowManager>("HUD/Switch");
  // Turns aim mode on while still on land, so that the check in the water sees it being ended.
  arrows.AimChanger();
  ASSERT_TRUE(arrows.Aim);
  // The middle of the water box. The short run that follows lets the trigger notice the hero.
  l.w.obj("Hero")->setPosition({0, 0, 30});
  l.w.run(0.1f);
  EXPECT_TRUE(Silah::Swimmming);
  EXPECT_EQ(l.hand(), -1);
  EXPECT_EQ(l.shield(), -1);
  EXPECT_FALSE(arrows.Aim) << "bow-aim mode ends in the water";
  // Nothing is taken up while swimming.
  l.silah().SilahDegistir();
  l.silah().OkSec();
  // Neither the switch nor the direct call for the bow gets past the swimming flag.
  EXPECT_EQ(l.hand(), -1);
  l.w.obj("Hero")->setPosition({0, 0, 0});
  l.w.run(0.05f);
  EXPECT_FALSE(Silah::Swimmming);
  // Only 0.05 s out of the water: the flag has already cleared, but the sword's 0.15 s delay is
  // still running.
  EXPECT_EQ(l.hand(), -1);
  l.w.run(0.15f);
  EXPECT_EQ(l.hand(), 23) << "the sword 0.15 s after leaving the water";
  EXPECT_EQ(l.shield(), -1);
  // Brings the time since leaving to 0.7 s, past 0.15 for the sword plus 0.5 for the shield.
  l.w.run(0.5f);
  EXPECT_EQ(l.shield(), 29) << "and the shield half a second later";
}

TEST(Weapons, WaterWhileRidingLeavesTheHandsAndStillSwims) {
  Level l;
  l.armed();
  ASSERT_TRUE(l.horse().mount());
  auto* swim = l.w.comp<SwimmingAction>("Hero");
  int dives = 0;
  // Counts the event and not the call, because dive() may be called from the saddle but must not
  // fire onDive.
  swim->onDive.addListener([&] { ++dives; });
  l.w.obj("Horse")->setPosition({0, 0, 30});
  l.w.run(0.1f);
  EXPECT_TRUE(Silah::Swimmming);
  EXPECT_TRUE(l.horse().isSwimming());
  // On foot the water would have emptied the hand. Here the sword stays, although the swimming
  // flag is set just the same.
  EXPECT_EQ(l.hand(), 23);
  swim->dive();
  EXPECT_EQ(dives, 0) << "no diving from the saddle";
  l.w.obj("Horse")->setPosition({0, 0, 0});
  l.w.run(0.1f);
  EXPECT_FALSE(Silah::Swimmming);
  EXPECT_EQ(l.hand(), 23);
  // The hero is still mounted, so leaving the water brings back no shield, unlike on foot.
  EXPECT_EQ(l.shield(), -1);

  // Mounting while swimming draws the sword without the shield.
  l.horse().dismount();
  // Puts the bow in hand first, so that finding the sword after mounting proves that mounting drew
  // it.
  l.silah().OkSec();
  // Set by hand, with the horse back at the origin, to reach the mounting branch for a swimmer
  // without moving anything into the water.
  Silah::Swimmming = true;
  ASSERT_TRUE(l.horse().mount());
  EXPECT_TRUE(l.silah().swordInHand());
  EXPECT_EQ(l.hand(), 23);
  EXPECT_TRUE(l.w.active("HUD/OnFoot/SwordUi"));
}

TEST(Weapons, AddArrowLeavesTheAmountAtFiftyForLaterItems) {
  Level l;
  // The start-up delays are not run here on purpose: after them the shield would already be in the
  // inventory, and the last check, that none is added while swimming, could not hold.
  l.silah().AddArrow();
  EXPECT_EQ(l.items().findItem(Silah::kArrowItemId)->amount, 50);
  l.silah().KilicEkle();
  // The scene gave amount 1. AddArrow() raised the shared field to 50, and adding the sword sets
  // id to 23 but leaves amount alone.
  EXPECT_EQ(l.silah().amount, 50);
  EXPECT_EQ(l.silah().id, 23);
  ASSERT_TRUE(l.items().findItem(23));
  // No shield is added while swimming.
  Silah::Swimmming = true;
  l.silah().KalkanEkle();
  EXPECT_FALSE(l.items().findItem(29));
}
