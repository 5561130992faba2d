#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "app/scenario/Recorder.h"
#include "app/scenario/Scenario.h"
#include "app/window/Window.h"
#include "flow/LoadingScreen.h"
#include "platform/load/SceneLoader.h"
#include "platform/ui/Layout.h"
#include "platform/scene/Screen.h"
#include "support/SdlEvents.h"
#include "support/TestWindow.h"

using namespace kalkan;
namespace fs = std::filesystem;

namespace {

// A person at the window, as SDL events: clicks on what the screen shows, keys held and
// let go, drags on the ground. Runs under a display (scripts/test.sh wraps the tests in
// xvfb-run); skipped without one.
class WindowPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::hasDisplay()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
  }
  void open(const fs::path& record) {
    SessionOptions o;
    o.quiet = true;
    o.recordFile = record;
    session = GameSession::open(o, out, err);
    ASSERT_TRUE(session) << err.str();
    const std::string first = session->content().firstScene();
    ASSERT_TRUE(session->engine().module<SceneLoader>().loadScene(first));
    ASSERT_TRUE(session->startRecording({{"scene", first}}, "a person at the window"));
    std::string why;
    window = test::openTestWindow(*session, {}, why);
    ASSERT_TRUE(window) << why;
  }
  Engine& engine() { return session->engine(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(window->frame());
  }
  bool framesUntil(const std::function<bool()>& done, int most) {
    for (int i = 0; i < most && !done(); ++i)
      if (!window->frame()) return false;
    return done();
  }
  void key(SDL_Keycode k, bool down) { test::pushKey(k, down); }
  void tapKey(SDL_Keycode k) {
    key(k, true);
    frames(3);
    key(k, false);
  }
  void mouse(Uint32 type, Vec2 screen, int dx = 0, int dy = 0) {
    const int x = static_cast<int>(screen.x), y = engine().module<Screen>().height() - static_cast<int>(screen.y);
    if (type != SDL_MOUSEMOTION) return test::pushLeftButton(type, x, y);
    SDL_Event e{};
    e.type = type;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = SDL_BUTTON_LMASK;
    test::pushEvent(e);
  }
  // A click on what the screen shows at the object's place.
  void click(const std::string& path) {
    SceneObject* o = engine().findAny(path);
    ASSERT_TRUE(o) << path;
    const Vec2 p = screenRectOf(engine(), *o).center();
    mouse(SDL_MOUSEBUTTONDOWN, p);
    frames(2);
    mouse(SDL_MOUSEBUTTONUP, p);
    frames(1);
  }
  // A drag from a point of the ground, `steps` moves of (dx, dy) pixels a frame.
  void drag(Vec2 from, int dx, int dy, int steps) {
    mouse(SDL_MOUSEBUTTONDOWN, from);
    frames(1);
    for (int i = 0; i < steps; ++i) {
      from = from + Vec2{static_cast<float>(dx), static_cast<float>(-dy)};
      mouse(SDL_MOUSEMOTION, from, dx, dy);
      frames(1);
    }
    mouse(SDL_MOUSEBUTTONUP, from);
    frames(1);
  }
  bool inPlay(const std::string& scene) {
    return engine().module<SceneLoader>().activeSceneName() == scene &&
           (!LoadingScreen::instance || !LoadingScreen::instance->object().ownActive());
  }
  void menuToLevel1() {
    ASSERT_TRUE(framesUntil([&] { return engine().module<SceneLoader>().activeSceneName() == "Menu"; }, 1200));
    frames(60);
    click("Canvas/Grid/Level1");
    ASSERT_TRUE(framesUntil([&] { return inPlay("Level1"); }, 1800));
  }
  // Closes the window and writes the recording; the replay's status.
  int closeAndReplay(const fs::path& record) {
    window.reset();
    EXPECT_EQ(session->finish(kExitOk, false), kExitOk) << out.str();
    session.reset();
    std::ostringstream rout, rerr;
    const int rc = runScenarioFile(record, SessionOptions{}, rout, rerr);
    EXPECT_EQ(rc, 0) << rout.str() << rerr.str();
    return rc;
  }
  fs::path temp(const char* name) { return fs::temp_directory_path() / (name + std::to_string(::getpid()) + ".json"); }
  std::ostringstream out, err;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<GameWindow> window;
};

}  // namespace

// From the splash through the menu into Level1 by a click, a walk and a few strikes by
// hand, a look round by a drag, then the autopilot (F3) to the level's end and back to
// the menu: the recording replays headless to the same end. KALKAN_WINDOW_RECORDING
// names a file to keep it in (tests/recordings/window_menu_level1.json is made so).
TEST_F(WindowPlayer, AWindowSessionReplaysHeadless) {
  const char* keep = std::getenv("KALKAN_WINDOW_RECORDING");
  const fs::path record = keep && *keep ? fs::path(keep) : temp("kalkan-window-");
  open(record);
  menuToLevel1();
  key(SDLK_w, true);
  frames(45);
  key(SDLK_d, true);
  frames(20);
  key(SDLK_w, false);
  frames(10);
  key(SDLK_d, false);
  for (int i = 0; i < 3; ++i) {
    tapKey(SDLK_j);
    frames(15);
  }
  drag({200, 150}, 6, 0, 20);
  tapKey(SDLK_F3);
  EXPECT_TRUE(framesUntil([&] { return engine().module<SceneLoader>().activeSceneName() == "Menu"; }, 120 * 60));
  tapKey(SDLK_F3);
  frames(60);
  EXPECT_EQ(closeAndReplay(record), 0);
  if (!keep || !*keep) fs::remove(record);
}

// Ten minutes of window play (KALKAN_LONG_WINDOW_RECORDING names the file): keys held in
// changing directions, strikes, drags, the autopilot now and then, the level restarted.
// Made by hand for the size and replay-speed figures (bench/ReplayBench.cpp replays it).
TEST_F(WindowPlayer, TenMinutesOfPlay) {
  const char* keep = std::getenv("KALKAN_LONG_WINDOW_RECORDING");
  if (!keep || !*keep) GTEST_SKIP() << "set KALKAN_LONG_WINDOW_RECORDING to a file to make it";
  open(keep);
  menuToLevel1();
  std::mt19937 rng(11);
  const SDL_Keycode moves[] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d};
  while (session->gameTime() < 600.0 && !HasFailure()) {
    const int what = static_cast<int>(rng() % 10);
    if (what < 5) {
      // A walk of half a second to three, now and then on a slant.
      const SDL_Keycode k = moves[rng() % 4], k2 = moves[rng() % 4];
      const bool slant = rng() % 3 == 0 && k2 != k;
      key(k, true);
      if (slant) key(k2, true);
      frames(30 + static_cast<int>(rng() % 150));
      key(k, false);
      if (slant) key(k2, false);
    } else if (what < 8) {
      for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
        tapKey(SDLK_j);
        frames(12 + static_cast<int>(rng() % 20));
      }
    } else if (what == 8 && rng() % 3 == 0) {
      drag({150.0f + static_cast<float>(rng() % 100), 120}, static_cast<int>(rng() % 9) - 4, 0, 15);
    } else if (rng() % 4 == 0) {
      tapKey(SDLK_F3);
      frames(600);
      tapKey(SDLK_F3);
    } else if (engine().module<SceneLoader>().activeSceneName() == "Menu") {
      click("Canvas/Grid/Level1");
      framesUntil([&] { return inPlay("Level1"); }, 1800);
    } else {
      frames(30);
    }
  }
  EXPECT_EQ(closeAndReplay(keep), 0);
}
