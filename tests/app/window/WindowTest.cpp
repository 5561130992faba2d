/*
 * Drives the game window with pushed SDL events and checks the effect on the engine, the picture
 * and the save message. The fixture opens a session, openOn loads a scene and opens the window on
 * it, and frames() then advances both; a pushed event takes effect when a later frame reads it.
 * The window works on the session, so it has to go first. The number formatting test needs no
 * display, and the save test opens its own session on a temporary folder.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/window/Inspector.h"
#include "app/window/Picture.h"
#include "app/window/Window.h"
#include "platform/input/Input.h"
#include "platform/load/SceneLoader.h"
#include "platform/ui/Layout.h"
#include "platform/scene/Screen.h"
#include "platform/store/SaveStore.h"
#include "store/TempFolder.h"
#include "support/SdlEvents.h"
#include "support/TestWindow.h"

using namespace kalkan;

namespace {

// Runs under a display (scripts/test.sh wraps the tests in xvfb-run); skipped without one.
class WindowTest : public ::testing::Test {
 protected:
  // A skip or a fatal failure here keeps GoogleTest from running the test body, so the tests may
  // use the session without checking it.
  void SetUp() override {
    if (!test::hasDisplay()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    SessionOptions o;
    o.quiet = true;
    session = GameSession::open(o, out, err);
    ASSERT_TRUE(session) << err.str();
  }
  // Asks for the scene before the window exists and runs one frame, so callers can look up its
  // objects at once.
  void openOn(const std::string& scene, WindowOptions w = {}) {
    ASSERT_TRUE(session->engine().module<SceneLoader>().loadScene(scene));
    std::string why;
    window = test::openTestWindow(*session, w, why);
    ASSERT_TRUE(window) << why;
    ASSERT_TRUE(window->frame());  // the scene comes in on the first frame
  }
  // Expects the window to stay open on each frame; a test that closes it calls frame() itself.
  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(window->frame());
  }
  void push(SDL_Event e) { test::pushEvent(e); }
  void key(SDL_Keycode k, bool down) { test::pushKey(k, down); }
  // A left click at a point of the screen layout (origin bottom-left).
  void clickAtScreen(Vec2 p) {
    // SDL counts y from the top, the layout from the bottom: with a height of 600, a point at y =
    // 150 is sent as 450.
    int h = session->engine().module<Screen>().height();
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
      test::pushLeftButton(type, static_cast<int>(p.x), h - static_cast<int>(p.y));
  }
  std::ostringstream out, err;
  // Members are destroyed in reverse order: the window before the session it shows, and the
  // session before the streams it was given.
  std::unique_ptr<GameSession> session;
  std::unique_ptr<GameWindow> window;
};

TEST_F(WindowTest, PlaysLevel1WithTheAutopilotAndClosesCleanly) {
  WindowOptions w;
  w.autopilot = true;
  openOn("Level1", w);
  Engine& e = session->engine();
  EXPECT_EQ(e.module<Screen>().width(), 960);  // the UI lays out on the window
  Vec3 start = e.findAny("Player")->position();
  frames(240);
  EXPECT_TRUE(window->autopilotOn());
  // No key was pushed, so the movement comes from the autopilot.
  EXPECT_GT((e.findAny("Player")->position() - start).magnitude(), 1.0f);
  EXPECT_NE(out.str().find("autopilot"), std::string::npos);
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  EXPECT_FALSE(window->frame());
  // Closes the window while the session is still alive, the order its use of the session calls
  // for.
  window.reset();
}

TEST_F(WindowTest, AClickOnTheMenusLevel1ButtonLoadsLevel1) {
  openOn("Menu");
  frames(5);
  Engine& e = session->engine();
  SceneObject* button = e.findAny("Canvas/Grid/Level1");
  ASSERT_TRUE(button);
  // The point is taken from the layout, so moving the button in the scene does not break the test.
  clickAtScreen(screenRectOf(e, *button).center());
  // The scene change takes a number of frames; 600 is the limit, and the loop stops once the name
  // changes.
  for (int i = 0; i < 600 && e.module<SceneLoader>().activeSceneName() != "Level1"; ++i) frames(1);
  EXPECT_EQ(e.module<SceneLoader>().activeSceneName(), "Level1");
}

TEST_F(WindowTest, KeysReachTheGamesInput) {
  openOn("Level1");
  frames(2);
  Input& in = session->engine().module<Input>();
  key(SDLK_k, true);
  key(SDLK_w, true);
  frames(1);
  EXPECT_TRUE(in.keyHeld("k"));
  EXPECT_TRUE(in.buttonHeld("RT"));  // K is the heavy strike
  EXPECT_FLOAT_EQ(in.axis("Vertical"), 1.0f);
  key(SDLK_k, false);
  key(SDLK_w, false);
  // P goes down in the same frame that releases K and W. The releases must still arrive although
  // this frame pauses the game, or the keys would stay held.
  key(SDLK_p, true);
  frames(1);
  EXPECT_FALSE(in.keyHeld("k"));
  EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);
  EXPECT_TRUE(window->paused());
  // The engine's own frame counter: the window keeps running frames while this number stands
  // still.
  std::uint64_t f = session->engine().frame();
  frames(3);
  EXPECT_EQ(session->engine().frame(), f);  // paused: the game stands still
}

// A click on the inspector is the inspector's: the Level 1 button under it is not pressed,
// and the game hears no touch, even for the first click after the panel opens.
TEST_F(WindowTest, AClickOnTheInspectorNeverReachesTheGameUnderIt) {
  openOn("Menu");
  // Pressing F2 opens the inspector, and pressing it again further down closes it.
  key(SDLK_F2, true);
  key(SDLK_F2, false);
  frames(3);
  ASSERT_TRUE(window->inspectorOpen());
  Engine& e = session->engine();
  SceneObject* button = e.findAny("Canvas/Grid/Level1");
  ASSERT_TRUE(button);
  // Taken once and used for both clicks, so the second one proves that the first was aimed at the
  // button.
  const Vec2 at = screenRectOf(e, *button).center();
  int touches = 0;
  clickAtScreen(at);
  // Watches 120 frames, not just the next one, so a touch that arrives late or a scene that
  // changes slowly is noticed too.
  for (int i = 0; i < 120; ++i) {
    frames(1);
    touches += static_cast<int>(e.module<Input>().touchCount());
  }
  EXPECT_EQ(e.module<SceneLoader>().activeSceneName(), "Menu");
  EXPECT_EQ(touches, 0);
  // Closed, the same click presses the button.
  key(SDLK_F2, true);
  key(SDLK_F2, false);
  frames(2);
  clickAtScreen(at);
  for (int i = 0; i < 600 && e.module<SceneLoader>().activeSceneName() != "Level1"; ++i) frames(1);
  EXPECT_EQ(e.module<SceneLoader>().activeSceneName(), "Level1");
}

TEST(Inspector, ShowsNumbersAsADesignerReadsThem) {
  // Numbers are rounded to three decimals and lose trailing zeros: 1.3333333 becomes 1.333 and 2.0
  // becomes 2. A tiny negative such as -0.0001 becomes 0 without a minus sign. Numbers inside
  // arrays and objects are treated alike, and text keeps its quotes.
  struct Case {
    Json value;
    const char* shown;
  } cases[] = {{Json(6.899999618530273), "6.9"}, {Json(2.0), "2"}, {Json(-0.0001), "0"}, {Json(7), "7"},
               {Json::parse("[0.25, 1.3333333, 4]"), "[0.25, 1.333, 4]"},
               {Json::parse(R"({"a": 0.10000000149})"), R"({"a": 0.1})"}, {Json("text"), "\"text\""}};
  for (const Case& c : cases) EXPECT_EQ(readableValue(c.value), c.shown) << c.value.dump();
}

TEST_F(WindowTest, TheWindowShowsTheHeadlessPictureOfTheSameFrame) {
  openOn("Level1");
  // Has to be on before the frames run, so that presented() holds the pixels of the last one.
  window->setReadBack(true);
  frames(30);
  ScenePainter headless(gamePictureHooks());
  Pixels pic(session->engine().module<Screen>().width(), session->engine().module<Screen>().height());
  // Draws from the engine without stepping it, so both pictures show the same moment.
  headless.draw(session->engine(), pic);
  const Pixels& shown = window->presented();
  // Fatal on a mismatch, because the loop below reads both pictures at the same coordinates.
  ASSERT_EQ(shown.width(), pic.width());
  ASSERT_EQ(shown.height(), pic.height());
  // Alpha is forced to ff on both sides, so colour alone decides: 00102030 and ff102030 count as
  // equal. Not one pixel may differ.
  int differ = 0;
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x) differ += (shown.at(x, y) | 0xff000000u) != (pic.at(x, y) | 0xff000000u);
  EXPECT_EQ(differ, 0);
}

}  // namespace

namespace {

// Follows one save failure through its life: a good save shows nothing, a failed one raises a
// message, closing it keeps it away, and quitting raises a new one that holds the window open.
TEST(WindowSave, SaveTroubleIsShownOnScreenUntilThePlayerClosesItAndTheLastSaveIsTriedBeforeTheWindowGoes) {
  if (!test::hasDisplay()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
  test::TempDir dir;
  SessionOptions o;
  o.quiet = true;
  o.saveDir = dir.path;
  std::ostringstream out, err;
  auto session = GameSession::open(o, out, err);
  ASSERT_TRUE(session) << err.str();
  ASSERT_TRUE(session->engine().module<SceneLoader>().loadScene("Menu"));
  std::string why;
  auto window = test::openTestWindow(*session, {}, why);
  ASSERT_TRUE(window) << why;
  ASSERT_TRUE(window->frame());
  session->engine().prefs().setInt("Level2", 1);
  // A save that works comes first, so the message below can be put down to the broken writes.
  ASSERT_TRUE(session->store().save());
  EXPECT_EQ(window->saveMessage(), "");
  // As a full disk would: the next save fails.
  test::breakWrites(dir.path / SaveStore::kDatabaseFile);
  // Restores writing on every way out, including an early return from a failed ASSERT. It is
  // declared last of the objects here that rely on the folder, so it runs before the session and
  // the folder are destroyed.
  struct Mend {
    std::filesystem::path db;
    ~Mend() { test::mendWrites(db); }
  } mend{dir.path / SaveStore::kDatabaseFile};
  session->engine().prefs().setInt("Level3", 1);
  EXPECT_FALSE(session->store().save());
  // The message is checked after a frame has run, which gives the window the chance to pick up the
  // failure.
  ASSERT_TRUE(window->frame());
  EXPECT_NE(window->saveMessage().find("Saving progress failed"), std::string::npos) << window->saveMessage();
  EXPECT_NE(window->saveMessage().find("not on disk"), std::string::npos);
  window->closeSaveMessage();
  ASSERT_TRUE(window->frame());
  EXPECT_EQ(window->saveMessage(), "") << "the same trouble came back after it was closed";
  // Closing the window: the last save fails too, and the window stays to say so.
  SDL_Event q{};
  q.type = SDL_QUIT;
  test::pushEvent(q);
  // True although quitting was asked for: the window stays open so the player can read that the
  // last save failed.
  EXPECT_TRUE(window->frame());
  EXPECT_NE(window->saveMessage().find("The last save failed"), std::string::npos) << window->saveMessage();
  window->closeSaveMessage();
  // Closing that message is enough to let the window go; no second quit event is pushed.
  EXPECT_FALSE(window->frame());
  window.reset();
}

}  // namespace
