#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include "app/window/Window.h"

namespace kalkan::test {

// The window tests run under a display (scripts/test.sh wraps them in xvfb-run).
inline bool hasDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// A 960 x 540 window on the session at one game step a frame: the test sets the pace.
inline std::unique_ptr<GameWindow> openTestWindow(GameSession& session, WindowOptions w, std::string& why) {
  w.width = 960;
  w.height = 540;
  w.realTime = false;
  return GameWindow::open(session, w, why);
}

}  // namespace kalkan::test
