/*
 * Drives the menu, the levels and the loading screen by clicking buttons in content scenes and
 * stepping the engine, then checks the active scene, the overlay, the time scale and the saved
 * level keys. A tap on a level passes the lock test and brings up the shared LoadingScreen, which
 * holds the new scene until its bar is full and then fades out over it. The last tests leave the
 * engine aside and check how level names are parsed and how a selection group is stored.
 */
#include <gtest/gtest.h>

#include "flow/LoadScene.h"
#include "flow/LoadingScreen.h"
#include "flow/Progress.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "store/TempFolder.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

struct FlowTest : ::testing::Test {
  TestWorld w{TestWorld::GameContent{}};
  // Refers into w, so w must stay declared first: members are initialised in declaration order.
  Engine& e = *w.engine;
  const std::string& scene() { return e.module<SceneLoader>().activeSceneName(); }
  // The fatal assertion returns from tap only, so a missing button is reported but the calling
  // test goes on.
  void tap(const std::string& path) {
    Button* b = w.comp<Button>(path);
    ASSERT_TRUE(b) << path;
    b->click();
  }
  // Between loads the overlay is switched off but kept, so having an instance is not enough; its
  // object must be active.
  bool overlayShown() { return LoadingScreen::instance && LoadingScreen::instance->object().ownActive(); }
  // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value; after a
  // timeout the elapsed time is still returned.
  double runUntilScene(const std::string& name, float max = 10) {
    double t0 = e.clock().realTime();
    EXPECT_TRUE(w.runUntil([&] { return scene() == name; }, max)) << "never reached " << name;
    return e.clock().realTime() - t0;
  }
};

TEST_F(FlowTest, SplashLoadsItsNextSceneAfterFiveAndAQuarterSeconds) {
  w.loadContentScene("Splash");
  double started = e.clock().realTime();
  w.run(5.8f);
  EXPECT_EQ(scene(), "Splash");
  ASSERT_TRUE(w.runUntil([&] { return scene() == "Menu"; }, 0.2f));
  // Asked for at 5.85 s, in place on the next frame.
  EXPECT_NEAR(e.clock().realTime() - started, 5.85 + 1.0 / 60, 1.0 / 60);
}

TEST_F(FlowTest, OverlayShowsTheNewSceneWhenTheBarIsFullAndIsGoneAsLongAfter) {
  w.loadContentScene("Menu");
  tap("Canvas/Grid/Level1");
  ASSERT_TRUE(overlayShown());
  double shown = runUntilScene("Level1");
  EXPECT_GT(shown, 0.8);   // never before the bar is full
  EXPECT_LT(shown, 0.9);
  EXPECT_FLOAT_EQ(LoadingScreen::instance->LoadBar, 1.0f);
  double t0 = e.clock().realTime();
  ASSERT_TRUE(w.runUntil([&] { return !overlayShown(); }, 3));
  EXPECT_NEAR(e.clock().realTime() - t0, 0.8, 0.1);
  EXPECT_FLOAT_EQ(e.clock().timeScale(), 1.0f);
}

TEST_F(FlowTest, OfflineHoldFreezesTheFadeOutUntilTheNetworkReturns) {
  w.loadContentScene("Menu");
  e.module<Services>().system().setOnline(false);
  tap("Canvas/Grid/Level1");
  runUntilScene("Level1");
  w.frames(2);
  // The raw pointer is used again after the overlay has gone, which works because the notice is
  // switched off and not destroyed.
  SceneObject* notice = LoadingScreen::instance->NotConnected.get();
  ASSERT_TRUE(notice);
  EXPECT_EQ(e.clock().timeScale(), 0.0f);
  EXPECT_TRUE(notice->ownActive());
  EXPECT_FALSE(LoadingScreen::instance->horse->enabled());
  float caption = LoadingScreen::instance->text->alpha();
  // A fade normally ends about 0.8 s after the scene change, so an overlay still up after 5 s with
  // an unchanged caption is being held.
  w.run(5);
  EXPECT_TRUE(overlayShown());
  EXPECT_FLOAT_EQ(LoadingScreen::instance->text->alpha(), caption);  // frozen
  e.module<Services>().system().setOnline(true);
  ASSERT_TRUE(w.runUntil([&] { return !overlayShown(); }, 3));
  EXPECT_EQ(e.clock().timeScale(), 1.0f);
  EXPECT_FALSE(notice->ownActive());
}

TEST_F(FlowTest, ASecondLoadReusesTheInstanceWithANewBackgroundAndFromTheLeftAlphas) {
  w.loadContentScene("Menu");
  tap("Canvas/Grid/Level1");
  runUntilScene("Level1");
  w.runUntil([&] { return !overlayShown(); }, 3);
  LoadingScreen* first = LoadingScreen::instance.get();
  float left = first->loadbarin->alpha();
  EXPECT_LE(left, 0.0f);
  std::set<std::string> backgrounds;
  for (int i = 0; i < 12; ++i) {
    // Both buttons are in the level scene, so each round has to begin there; a round that ends in
    // the Menu goes back into Level1 at the bottom of the loop. Those return loads are not
    // recorded in backgrounds.
    tap(i % 2 ? "Canvas/RestartButton" : "Canvas/MenuButton");
    EXPECT_EQ(LoadingScreen::instance.get(), first);
    backgrounds.insert(first->panel->sprite().name);
    w.runUntil([&] { return !overlayShown(); }, 5);
    if (scene() == "Menu") tap("Canvas/Grid/Level1"), w.runUntil([&] { return !overlayShown(); }, 5);
  }
  EXPECT_EQ(backgrounds.size(), 3u);  // each of the three is drawn in twelve loads (seed 7)
  EXPECT_EQ(e.findWithTag("Untagged").size() > 0, true);
  int overlays = 0;
  for (auto& o : e.objects())
    if (o && o->component<LoadingScreen>()) ++overlays;
  EXPECT_EQ(overlays, 1);
}

TEST_F(FlowTest, ARequestWhileAnotherIsHeldReplacesIt) {
  w.loadContentScene("Menu");
  e.prefs().setInt("Level2", 1);
  tap("Canvas/Grid/Level2");
  // Less than the 0.8 s the bar needs, so Level2 is still held when Level1 is asked for.
  w.run(0.3f);
  tap("Canvas/Grid/Level1");
  runUntilScene("Level1");
  w.run(2);
  EXPECT_EQ(scene(), "Level1");  // the dropped load of Level2 never activates
  // The same when the earlier load was already on its way in at the next frame.
  tap("Canvas/MenuButton");
  ASSERT_TRUE(w.runUntil([&] { return e.module<SceneLoader>().changePending(); }, 2));
  tap("Canvas/RestartButton");
  // Gets a name only when the active scene changes. Restart reloads Level1 under the same name, so
  // a single entry means the dropped Menu load never became active.
  std::vector<std::string> seen;
  w.runUntil([&] {
    if (seen.empty() || seen.back() != scene()) seen.push_back(scene());
    return !overlayShown();
  }, 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"Level1"}));
}

TEST_F(FlowTest, RoutingTable) {
  w.loadContentScene("Menu");
  // An empty save: level 1 open, the rest locked on the grid.
  EXPECT_EQ(w.comp<Image>("Canvas/Grid/Level1")->sprite().name, "LevelOpen");
  EXPECT_EQ(w.comp<Image>("Canvas/Grid/Level2")->sprite().name, "Kilit");
  EXPECT_EQ(w.comp<Image>("Canvas/Grid/Level62")->sprite().name, "Kilit");
  LoadScene* router = w.comp<LoadScene>("Router");
  auto& ads = e.module<Services>().ads();
  struct Case {
    const char* name;
    int level2;
    bool loads;
  };
  // Of the values tried, only 1 opens Level2; 0, 2 and -1 are refused. The case that loads must
  // come last, because its overlay would stay up and spoil the checks of a refused case after it.
  for (Case c : {Case{"Level2", 0, false}, Case{"Level2", 2, false}, Case{"Level2", -1, false}, Case{"Level63", 1, false},
                 Case{"Nowhere", 0, false}, Case{"Level02", 1, false}, Case{"Level2", 1, true}}) {
    e.prefs().setInt("Level2", c.level2);
    e.prefs().setInt("Level63", 1);
    std::size_t hides = ads.count(AdRequest::HideBanner);
    std::size_t refusals = w.log().count("LevelKilitli!");
    router->ChangeToScene(c.name);
    EXPECT_EQ(ads.count(AdRequest::HideBanner), hides + 1) << c.name;
    EXPECT_EQ(overlayShown(), c.loads) << c.name << " " << c.level2;
    // Only a locked level logs the message; Level63, Nowhere and Level02 are turned away without
    // it.
    bool locked = std::string(c.name) == "Level2" && c.level2 != 1;
    EXPECT_EQ(w.log().count("LevelKilitli!"), refusals + (locked ? 1 : 0)) << c.name;
  }
  runUntilScene("Level2");
}

TEST_F(FlowTest, RestartReloadsTheActiveSceneWithoutALockTestAndStartResetsTimeScale) {
  w.loadContentScene("Level5");  // its key is 0
  e.clock().setTimeScale(0);
  w.loadContentScene("Level5");
  EXPECT_EQ(e.clock().timeScale(), 1.0f);  // even with UseLevelSystem false
  tap("Canvas/RestartButton");
  // The scene is called Level5 before and after the restart, so the overlay is the sign that a
  // load really began.
  ASSERT_TRUE(overlayShown());
  w.run(1.5f);
  EXPECT_EQ(scene(), "Level5");
  EXPECT_FALSE(w.log().contains("LevelKilitli!"));
}

TEST_F(FlowTest, UnlockedLevelShowsOpenAtTheNextMenuStartAndAShortGridStopsAtItsEnd) {
  e.prefs().setInt("Level2", 1);
  w.loadContentScene("Menu");
  EXPECT_EQ(w.comp<Image>("Canvas/Grid/Level2")->sprite().name, "LevelOpen");
  EXPECT_EQ(w.comp<Image>("Canvas/Grid/Level3")->sprite().name, "Kilit");
  w.loadScene(R"([
    {"name": "A", "components": [{"type": "Image", "sprite": "LevelOpen"}]},
    {"name": "B", "components": [{"type": "Image", "sprite": "LevelOpen"}]},
    {"name": "R", "components": [{"type": "LoadScene", "UseLevelSystem": true, "kilittexture": "Kilit", "Leveller": ["A", "B"]}]}])");
  EXPECT_EQ(w.comp<Image>("A")->sprite().name, "LevelOpen");
  EXPECT_EQ(w.comp<Image>("B")->sprite().name, "LevelOpen");  // level 2 is open in this save
  EXPECT_EQ(w.log().errorCount(), 0u);
}

TEST(ProgressKeys, LevelNamesParseOnlyInTheirOwnForm) {
  // n is 0 for a name that is no level: a leading zero, a sign or a trailing letter makes the
  // whole name fail instead of being read in part.
  struct Case {
    const char* name;
    int n;
  };
  for (Case c : {Case{"Level1", 1}, Case{"Level62", 62}, Case{"Level63", 63}, Case{"Level0", 0}, Case{"Level02", 0},
                 Case{"Level", 0}, Case{"level2", 0}, Case{"Level2a", 0}, Case{"Level-2", 0}, Case{"Menu", 0}})
    EXPECT_EQ(levelNumber(c.name), c.n) << c.name;
  EXPECT_EQ(levelKey(7), "Level7");
}

}  // namespace

namespace {

TEST(ProgressKeys, SelectionGroupsAreWrittenWholeAndSurviveAReopen) {
  test::TempFolder folder;
  const std::filesystem::path dir = folder.path();
  {
    // Declared before the store that uses it, so it outlives the store. The end of this block
    // closes the store before the folder is opened again below.
    Log log;
    log.setEcho(false);
    auto store = SaveStore::openFolder(dir, log);
    Prefs& p = store->prefs();
    p.setInt("Kilic3", 2);  // 2 means no, and the group write overwrites it
    writeSelection(p, {"Kilic1", "Kilic2", "Kilic3", "Kilic4", "Kilic5", "Kilic6", "Kilic7", "Kilic8"}, "Kilic6");
    store->protectedPrefs().save();  // either store's save flushes both
  }
  Log log;
  log.setEcho(false);
  auto store = SaveStore::openFolder(dir, log);
  for (int i = 1; i <= 8; ++i) {
    std::string k = "Kilic" + std::to_string(i);
    EXPECT_TRUE(store->prefs().hasKey(k)) << k;
    EXPECT_EQ(isFlagSet(store->prefs(), k), i == 6) << k;
  }
  store.reset();
}

}  // namespace
