#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

namespace kalkan::test {

// Input as SDL delivers it to a window: what a person's keys and mouse would send.
inline void pushEvent(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline void pushKey(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  pushEvent(e);
}

// A left button going down or up at a window pixel (origin top-left).
inline void pushLeftButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  pushEvent(e);
}

}  // namespace kalkan::test
