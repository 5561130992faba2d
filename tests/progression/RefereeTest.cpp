/*
 * Tests the level referee: how kills fill the experience bar, how the hero's health and death
 * show, and which end menu opens, with the unlock, gold and analytics that go with it. The Referee
 * fixture loads a hero and a HUD, and the tests then call CanBari directly and advance game time.
 * A menu opens two seconds after its trigger, so tests look shortly before and shortly after that
 * moment. Experience and the riding flag are static and outlive a world, so the last test checks
 * that a new world and a new scene both clear them. The save tests use a folder of their own and
 * read it through OnDisk.
 */
#include <gtest/gtest.h>

#include "progression/CanBari.h"
#include "progression/EarnGold.h"
#include "progression/MoneyManager.h"
#include "progression/Over.h"
#include "progression/Silah.h"
#include "progression/ProgressionWorld.h"

using namespace kalkan;
using kalkan::test::OnDisk;
using kalkan::test::ProgressionWorld;
using kalkan::test::TempFolder;

namespace {

// Loading is a separate call because each test picks its own scene name and target. The name
// matters: completing "Level5" unlocks "Level6".
struct Referee : ::testing::Test {
  ProgressionWorld w;
  CanBari* cb = nullptr;
  int nearlyFull = 0;
  int mountedDead = 0;

  // base is the target as JSON number text, and extra holds ready-made fields such as
  // "UseLevelSystem": false. The counters are not reset here, so a test loads only once.
  void load(const std::string& scene, const std::string& base, const std::string& extra = "") {
    const std::string fields = R"("experienceBase": )" + base + (extra.empty() ? "" : ", " + extra);
    w.loadScene("[" + ProgressionWorld::hero() + ", " +
                    ProgressionWorld::hud(std::string(ProgressionWorld::kMoney) + R"(, {"type": "Over"}, )" +
                                          ProgressionWorld::referee(fields)) +
                    "]",
                scene);
    cb = w.comp<CanBari>("HUD");
    // The listeners are attached after the load, so an event raised while the scene loads would
    // not be counted.
    cb->ExperienceNearlyFull.addListener([this] { ++nearlyFull; });
    cb->OnMountedDead.addListener([this] { ++mountedDead; });
  }
  // Read through the type registry instead of CanBari::experience, so the field's registration is
  // exercised too.
  Json experience() { return w.types.find("CanBari")->staticField("experience")->get(); }
  float timeScale() { return w.engine->clock().timeScale(); }
  int gold() { return w.field<MoneyManager>("HUD", "currentGold").get<int>(); }
  bool inputEnabled() { return w.comp<PlayerInputController>("Hero")->enabled(); }
  std::size_t completions(const std::string& event, const char* sink) {
    return w.engine->module<Services>().analytics().count(event, sink);
  }
  // Sets the health directly and then asks for the bar update in which the referee has to notice
  // the death.
  void die() {
    w.heroChar().setCurrentHealth(0.0f);
    cb->BarUpdate();
  }
};

TEST_F(Referee, FiveKillsCompleteTheLevelTwoSecondsAfterTheFifth) {
  // With a target of 5 each kill adds a fifth: four kills reach target - 1 and a bar of 0.8, and
  // the fifth fills it to 1.0.
  load("Level5", "5");
  EXPECT_FLOAT_EQ(w.scaleX("HUD/ExpBar"), 0.0f);
  for (int i = 1; i <= 3; ++i) cb->AddExp();
  EXPECT_EQ(nearlyFull, 0);
  cb->AddExp();
  EXPECT_EQ(nearlyFull, 1);
  EXPECT_FLOAT_EQ(w.scaleX("HUD/ExpBar"), 0.8f);
  cb->AddExp();
  EXPECT_EQ(experience(), 5.0f);
  EXPECT_FLOAT_EQ(w.scaleX("HUD/ExpBar"), 1.0f);
  w.frames(1);
  EXPECT_FALSE(w.obj("HUD/EnemyHealth"));  // removed with the full bar

  // One frame and 1.9 seconds stay short of the two-second delay; the further 0.2 seconds below
  // pass it.
  w.run(1.9f);
  EXPECT_FALSE(w.active("HUD/LevelMenu"));
  cb->AddExp();  // a sixth kill: still 5, the menu asked for again
  EXPECT_EQ(experience(), 5.0f);
  w.run(0.2f);
  EXPECT_TRUE(w.active("HUD/LevelMenu"));
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(w.prefs().getInt("Level6"), 1);
  EXPECT_EQ(completions("Level5Completed", "engine"), 1u);
  EXPECT_EQ(completions("Level5Completed", "mobile"), 1u);
  EXPECT_EQ(gold(), 1);
  EXPECT_EQ(w.text("HUD/Gold"), "1");
  EXPECT_FALSE(inputEnabled());
  EXPECT_EQ(w.engine->module<Services>().ads().count(AdRequest::Banner), 1u);

  // The menu's button restores the speed; the second call then finds the menu open.
  w.comp<Over>("HUD")->GameOver();
  EXPECT_EQ(timeScale(), 1.0f);
  // Long enough for the sixth kill's request to come due. Gold, analytics and banner counts stay
  // at 1, so the level was not paid or reported twice.
  w.run(3.0f);
  EXPECT_EQ(gold(), 1);
  EXPECT_EQ(completions("Level5Completed", "engine"), 1u);
  EXPECT_EQ(w.engine->module<Services>().ads().count(AdRequest::Banner), 1u);
  EXPECT_EQ(nearlyFull, 1);
}

struct RefereeSmallTarget : Referee, ::testing::WithParamInterface<int> {};

// Target 1: the first bar update of the level already finds experience at target - 1.
// Target 0: the first one completes the level.
TEST_P(RefereeSmallTarget, ReactsToTheFirstBarUpdate) {
  const int base = GetParam();
  load("Level3", std::to_string(base));
  // 0 / 0 draws a full bar, never a NaN.
  EXPECT_FLOAT_EQ(w.scaleX("HUD/ExpBar"), base == 0 ? 1.0f : 0.0f);
  cb->BarUpdate();
  // With target 0 the experience of 0 is already past target - 1, which is -1, so the level
  // completes without the nearly-full event.
  EXPECT_EQ(nearlyFull, base == 1 ? 1 : 0);
  w.run(2.1f);
  EXPECT_EQ(w.active("HUD/LevelMenu"), base == 0);
  EXPECT_EQ(w.prefs().getInt("Level4"), base == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, RefereeSmallTarget, ::testing::Values(1, 0));

TEST_F(Referee, FillingTheExperienceAtOnceCompletesTheLevel) {
  load("Level62", "12");
  cb->ExpFulle();
  EXPECT_EQ(experience(), 12.0f);
  EXPECT_EQ(nearlyFull, 0);  // jumped past target - 1
  // The same two-second delay holds when the bar is filled in one step as when it is filled kill
  // by kill.
  w.run(1.9f);
  EXPECT_FALSE(w.active("HUD/LevelMenu"));
  w.run(0.2f);
  EXPECT_TRUE(w.active("HUD/LevelMenu"));
  EXPECT_EQ(w.prefs().getInt("Level63"), 1);
}

TEST_F(Referee, HealthBarShowsTheHerosShare) {
  load("Test", "5");
  // Losing 25 of the default 100 health leaves 75, so the bar shrinks to 0.75 along x and keeps
  // its full height.
  w.heroChar().damage(25);
  cb->BarUpdate();
  EXPECT_FLOAT_EQ(w.scaleX("HUD/HealthBar"), 0.75f);
  EXPECT_FLOAT_EQ(w.obj("HUD/HealthBar")->localScale().y, 1.0f);
}

struct RefereeDeath : Referee, ::testing::WithParamInterface<bool> {};

TEST_P(RefereeDeath, IsHandledOnceAndTheGameOverFollowsTwoSecondsLater) {
  const bool riding = GetParam();
  load("Level5", "5");
  // Must come after the load, because loading a scene clears the flag.
  Silah::Mount = riding;
  die();
  EXPECT_EQ(mountedDead, riding ? 1 : 0);  // at once
  w.frames(1);
  EXPECT_FALSE(w.obj("HUD/HealthBar"));
  EXPECT_FALSE(w.obj("HUD/EnemyHealth"));

  // Later updates leave the gone bar and the death alone; experience still counts.
  w.run(0.5f);
  cb->BarUpdate();
  cb->AddExp();
  EXPECT_EQ(mountedDead, riding ? 1 : 0);
  // One kill out of five, counted after the death, gives 1 / 5 = 0.2.
  EXPECT_FLOAT_EQ(w.scaleX("HUD/ExpBar"), 0.2f);

  // Since the death one frame, 0.5 and now 1.4 seconds have passed, still under two; the 0.2
  // seconds below go past it.
  w.run(1.4f);
  EXPECT_FALSE(w.active("HUD/OverMenu"));
  w.run(0.2f);
  EXPECT_TRUE(w.active("HUD/OverMenu"));
  EXPECT_FALSE(cb->isScheduled("OverMenuAc"));  // no second game over on its way
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_FALSE(inputEnabled());
  // A death unlocks and pays nothing, yet asks for a banner just as a completed level does.
  EXPECT_EQ(w.prefs().getInt("Level6"), 0);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(w.engine->module<Services>().ads().count(AdRequest::Banner), 1u);
}

INSTANTIATE_TEST_SUITE_P(Mount, RefereeDeath, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Riding" : "OnFoot"; });

struct RefereeRace : Referee, ::testing::WithParamInterface<bool> {};

TEST_P(RefereeRace, TheMenuWhoseCallRunsFirstWins) {
  const bool levelFirst = GetParam();
  load("Level8", "5");
  if (levelFirst) cb->ExpFulle(); else die();
  w.run(0.5f);
  if (levelFirst) die(); else cb->ExpFulle();
  w.run(2.5f);
  EXPECT_EQ(w.active("HUD/LevelMenu"), levelFirst);
  EXPECT_EQ(w.active("HUD/OverMenu"), !levelFirst);
  EXPECT_EQ(w.prefs().getInt("Level9"), levelFirst ? 1 : 0);
  EXPECT_EQ(gold(), levelFirst ? 1 : 0);
  // With the speed back, the other call comes due and finds a menu open.
  w.engine->clock().setTimeScale(1.0f);
  w.run(3.0f);
  EXPECT_EQ(w.active("HUD/LevelMenu"), levelFirst);
  EXPECT_EQ(w.active("HUD/OverMenu"), !levelFirst);
  EXPECT_EQ(gold(), levelFirst ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Order, RefereeRace, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LevelFilledFirst" : "HeroDiedFirst"; });

TEST_F(Referee, WithoutTheLevelSystemAFullBarChangesNothingElse) {
  load("Level5", "5", R"("UseLevelSystem": false)");
  for (int i = 0; i < 5; ++i) cb->AddExp();
  w.run(3.0f);
  EXPECT_FLOAT_EQ(w.scaleX("HUD/ExpBar"), 1.0f);
  EXPECT_FALSE(w.active("HUD/LevelMenu"));
  EXPECT_EQ(timeScale(), 1.0f);
  // Looks for the key itself, since getInt() would give 0 for a missing key and for a stored 0
  // alike.
  EXPECT_FALSE(w.prefs().hasKey("Level6"));
  EXPECT_EQ(gold(), 0);
  EXPECT_TRUE(inputEnabled());
  EXPECT_FALSE(cb->menuOpened());
}

TEST(RefereeSave, UnlockingWritesTheNextLevelOfLevelScenesOnlyAndAlwaysSaves) {
  struct Case {
    const char* scene;
    const char* unlocked;  // null: no level key written
  };
  // The first two names are ordinary levels. Level63 is the last one, Tournament has no number and
  // Level07 has a leading zero, so these three must write no key and report no completion.
  for (Case c : {Case{"Level1", "Level2"}, Case{"Level62", "Level63"}, Case{"Level63", nullptr},
                 Case{"Tournament", nullptr}, Case{"Level07", nullptr}}) {
    SCOPED_TRACE(c.scene);
    TempFolder dir;
    ProgressionWorld w(dir.path());
    // The scene has no hero and no gold counter, because LevelAtla() is called directly, without
    // the menu and its delay.
    w.loadScene("[" + ProgressionWorld::hud(ProgressionWorld::referee(R"("experienceBase": 5)")) + "]", c.scene);
    // Left unsaved on purpose: it can be found on disk only if LevelAtla() saves.
    w.prefs().setInt("Pending", 1);
    w.comp<CanBari>("HUD")->LevelAtla();
    OnDisk disk(dir.path());
    EXPECT_EQ(disk.plain("Pending"), 1);  // saved even when nothing was unlocked
    const std::string event = std::string(c.scene) + "Completed";
    if (c.unlocked) {
      EXPECT_EQ(disk.plain(c.unlocked), 1);
      EXPECT_EQ(w.engine->module<Services>().analytics().count(event, "engine"), 1u);
      EXPECT_EQ(w.engine->module<Services>().analytics().count(event, "mobile"), 1u);
    } else {
      EXPECT_EQ(w.engine->module<Services>().analytics().count(event), 0u);
      // Trying the whole range would catch a wrongly built name, such as Level8 from Level07 or
      // Level64 from Level63.
      for (int n = 1; n <= 64; ++n) EXPECT_FALSE(disk.hasPlain(("Level" + std::to_string(n)).c_str())) << n;
    }
  }
}

// Looks at the save folder the moment the level menu shows, between the unlock and the
// gold: a run that ended there must find neither or both.
class DiskProbe : public Component {
 public:
  static void describe(Describer<DiskProbe>& d) { d.field("dir", &DiskProbe::dir); }
  // Runs when the referee opens the menu, since the test points "LevelMenu" at this object. It
  // only records what it finds, and the test judges that after the run.
  void onActivate() override {
    OnDisk disk(dir);
    sawUnlock = disk.hasPlain("Level6");
    sawGold = disk.hasProt("CurrentMoney");
    probed = true;
  }
  std::string dir;
  // probed tells a probe that ran and found nothing from one that never ran, as both leave the
  // other two flags false.
  bool probed = false, sawUnlock = false, sawGold = false;
};

TEST(RefereeSave, OneSaveCarriesTheUnlockAndTheGold) {
  TempFolder dir;
  ProgressionWorld w(dir.path());
  // The type must be known before a scene that names it is loaded.
  w.types.add<DiskProbe>("DiskProbe");
  // The object starts inactive so that the probe runs when the menu opens and not during the load.
  // dump() adds the quotes and escapes the path for the JSON text.
  const std::string probe = R"({"name": "Probe", "active": false, "components": [{"type": "DiskProbe", "dir": )" +
                            Json(dir.path().string()).dump() + "}]}";
  w.loadScene("[" + ProgressionWorld::hero() + ", " +
                  ProgressionWorld::hud(std::string(ProgressionWorld::kMoney) + ", " +
                                        ProgressionWorld::referee(R"("experienceBase": 1, "LevelMenu": "Probe")")) +
                  ", " + probe + "]",
              "Level5");
  w.comp<CanBari>("HUD")->AddExp();
  w.run(2.1f);
  auto* p = w.comp<DiskProbe>("Probe");
  ASSERT_TRUE(p->probed);
  // Neither value is on disk while the menu is opening and both are there afterwards, so the
  // unlock was not saved ahead of the gold.
  EXPECT_FALSE(p->sawUnlock);
  EXPECT_FALSE(p->sawGold);
  OnDisk after(dir.path());
  EXPECT_EQ(after.plain("Level6"), 1);
  EXPECT_EQ(after.prot("CurrentMoney"), 1);
}

TEST(RefereeSave, ALevelWithoutAGoldCounterStillKeepsItsUnlock) {
  TempFolder dir;
  ProgressionWorld w(dir.path());
  // Without a MoneyManager there is no gold payment whose save could carry the unlock along, so
  // the unlock has to reach the disk without it. Target 0 completes the level on the first bar
  // update.
  w.loadScene("[" + ProgressionWorld::hero() + ", " +
                  ProgressionWorld::hud(ProgressionWorld::referee(R"("experienceBase": 0)")) + "]",
              "Level2");
  w.comp<CanBari>("HUD")->BarUpdate();
  w.run(2.1f);
  EXPECT_TRUE(w.active("HUD/LevelMenu"));
  EXPECT_EQ(OnDisk(dir.path()).plain("Level3"), 1);
}

TEST(Progression, GoldBoxShowsUntilTaken) {
  ProgressionWorld w;
  const std::string scene =
      R"([{"name": "Box"}, {"name": "Shop", "components": [{"type": "EarnGold", "GoldBox": "Box"}]}])";
  w.prefs().setInt("10GoldEarned", 2);  // not 1: still not taken
  w.loadScene(scene);
  EXPECT_TRUE(w.active("Box"));
  w.comp<EarnGold>("Shop")->GoldEarned();
  EXPECT_EQ(w.prefs().getInt("10GoldEarned"), 1);
  w.loadScene(scene);
  EXPECT_FALSE(w.active("Box"));
}

TEST(Progression, SharedFlagsStartClearInEveryRunAndScene) {
  Silah::Mount = true;
  Silah::Swimmming = true;
  CanBari::experience = 4;
  {
    // The flags were set before this world existed, so the values below show that building a world
    // clears them.
    ProgressionWorld w;  // a new run
    EXPECT_FALSE(Silah::Mount);
    EXPECT_FALSE(Silah::Swimmming);
    EXPECT_EQ(CanBari::experience, 0.0f);
    Silah::Mount = true;
    Silah::Swimmming = true;
    // Set to new values, so that the scene load below has something to clear.
    CanBari::experience = 2;
    const TypeInfo* silah = w.types.find("Silah");
    EXPECT_EQ(silah->staticField("Mount")->get(), true);
    EXPECT_EQ(w.types.find("CanBari")->staticField("experience")->get(), 2.0f);
    w.loadScene("[]");  // a new scene
    EXPECT_EQ(silah->staticField("Mount")->get(), false);
    EXPECT_EQ(silah->staticField("Swimmming")->get(), false);
    EXPECT_EQ(w.types.find("CanBari")->staticField("experience")->get(), 0.0f);
  }
}

}  // namespace
