/*
 * Runs a game session inside an SDL window with an ImGui overlay. GameWindow::open sets up SDL,
 * the renderer, ImGui and the painter, and run then calls frame until it returns false. A frame
 * takes the pending events, looks after saving, steps the game as often as the elapsed time asks,
 * and draws. Events become calls on the engine's Input or taps on widgets, ahead of the steps of
 * the same frame. Windows share SDL through a count of users, which the destructor gives back
 * last.
 */
#include "app/window/Window.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "app/pilot/Autopilot.h"
#include "app/window/ImGuiRenderer.h"
#include "app/window/Inspector.h"
#include "app/pilot/LevelGoal.h"
#include "app/pilot/LevelWatch.h"
#include "app/window/Picture.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/scene/Screen.h"

namespace kalkan {

namespace {

// On-screen buttons reached from the keyboard, by object path; the first shown wins.
struct KeyTap {
  SDL_Keycode key;
  std::vector<std::string> paths;
};
// Built once and handed out by reference. Order matters where a key has two paths: M takes Mount
// if it is shown, otherwise Dismount.
const std::vector<KeyTap>& keyTaps() {
  static const std::vector<KeyTap> taps = {
      {SDLK_ESCAPE, {"Canvas/MenuButton"}},
      {SDLK_e, {"HUD/Drink"}},
      {SDLK_m, {"HUD/Controls/Mount", "HUD/HorseControls/Actions/Dismount"}},
      {SDLK_q, {"HUD/Switch"}},
      {SDLK_r, {"Canvas/RestartButton"}},
  };
  return taps;
}

// Virtual buttons held while their key is.
struct KeyButton {
  SDL_Keycode key;
  const char* button;
};
constexpr KeyButton kKeyButtons[] = {{SDLK_j, "RB"}, {SDLK_k, "RT"}, {SDLK_l, "LT"}, {SDLK_u, "LB"}};

// A variable that is set but empty counts as not set.
bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Holders of SDL's video and event subsystems. A successful startSdl must be matched by one
// stopSdl; a failing one takes its own count back, so its caller must not call stopSdl.
int sdlUsers = 0;
bool startSdl(std::string& err) {
  if (sdlUsers++ > 0) return true;
  // SDL falls back to drivers that draw nowhere; a window nobody can see is no window.
  // (SDL_VIDEODRIVER still picks any driver on purpose.)
  if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    --sdlUsers;
    err = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    --sdlUsers;
    err = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // Initialisation has succeeded by now, so refusing the driver must also quit the subsystems and
  // not just lower the count.
  if (!set("SDL_VIDEODRIVER") && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    --sdlUsers;
    err = std::string("SDL found only its \"") + driver + "\" driver";
    return false;
  }
  return true;
}
void stopSdl() {
  if (--sdlUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace

const char* GameWindow::helpText() {
  return "W A S D / arrows   move (or drag on the ground)\n"
         "J                  strike\n"
         "K                  heavy strike\n"
         "L (hold)           draw the bow; J shoots\n"
         "U                  the LB virtual button\n"
         "E                  drink a draught\n"
         "M                  mount / dismount\n"
         "Q                  switch weapon\n"
         "R                  restart the level\n"
         "Esc                the in-play menu button\n"
         "click / touch      press the button on top\n"
         "P                  pause        .  one frame while paused\n"
         "F3                 autopilot on / off\n"
         "F4                 network on / off\n"
         "F1                 these keys   F2  inspector\n";
}

GameWindow::GameWindow(GameSession& session, const WindowOptions& options)
    : session_(session), engine_(session.engine()), options_(options) {}

std::unique_ptr<GameWindow> GameWindow::open(GameSession& session, const WindowOptions& options, std::string& err) {
  // Nothing is built yet, so a failed start needs no clean-up. From the next line on the window
  // owns its SDL count, and an early return lets the destructor release what exists so far.
  if (!startSdl(err)) return nullptr;
  std::unique_ptr<GameWindow> w(new GameWindow(session, options));
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  w->window_ = SDL_CreateWindow("Kalkan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(64, options.width),
                                std::max(64, options.height), flags);
  if (!w->window_) {
    err = SDL_GetError();
    return nullptr;
  }
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  // The first try leaves the choice of render driver to SDL; the software renderer is the
  // fallback.
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    err = SDL_GetError();
    return nullptr;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the game
  ImGui_ImplSDL2_InitForSDLRenderer(w->window_);
  imguiRendererInit(w->renderer_);
  w->painter_ = std::make_unique<ScenePainter>(gamePictureHooks());
  w->inspector_ = std::make_unique<Inspector>(*w, session.engine());
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w->window_, &ww, &wh);
  // Sets the Screen size and creates the picture and the texture, so it needs the renderer and has
  // to run before the first draw.
  w->resized(ww, wh);
  // Taken after the set-up, so that its duration is not owed to the game as steps.
  w->lastTick_ = SDL_GetPerformanceCounter();
  w->startTime_ = session.gameTime();
  if (options.autopilot) w->setAutopilot(true);
  return w;
}

GameWindow::~GameWindow() {
  // Order matters: the inspector goes before ImGui, ImGui's backends before the renderer and
  // window they were given, the texture before its renderer, and the SDL count last. The null
  // tests are needed because open may drop a window that is only partly built.
  session_.dropAutopilot();
  inspector_.reset();
  if (ImGui::GetCurrentContext()) {
    imguiRendererShutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  stopSdl();
}

void GameWindow::note(const std::string& text) {
  lastNote_ = text;
  session_.note(text);
}

void GameWindow::setAutopilot(bool on) {
  if (on == session_.autopilotOn()) return;
  session_.setAutopilot(on);
  // updateStick does nothing while the autopilot is on, so it must follow the switch. It puts the
  // stick back to whatever keys or drag are held.
  if (!on) updateStick();
  note(on ? "autopilot on" : "autopilot off");
}

void GameWindow::setOnline(bool on) {
  session_.setOnline(on);
  note(on ? "network on" : "network off");
}

void GameWindow::resized(int w, int h) {
  if (w <= 0 || h <= 0) return;
  // The UI lays out on the window, as on a phone turned round.
  engine_.module<Screen>().setSize(w, h);
  picture_.resize(w, h);
  // Picture and texture must keep the same size, because draw uploads the whole picture into the
  // texture.
  if (texture_ && (texW_ != w || texH_ != h)) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    texW_ = w;
    texH_ = h;
  }
}

void GameWindow::tapPath(const std::string& path) {
  // A missing or inactive button is passed over without a note.
  Button* b = buttonAt(engine_, path);
  if (!b || !b->object().active()) return;
  TapResult r = tapWidget(engine_, b->object());
  if (!r.coveredBy.empty()) note("tap " + path + ": refused, covered by " + r.coveredBy);
  else note("tap " + path);
}

void GameWindow::updateStick() {
  if (session_.autopilotOn()) return;  // the autopilot holds the stick
  // Opposite keys cancel out: left and right together give 1 - 1 = 0.
  float x = static_cast<float>(right_) - static_cast<float>(left_);
  float y = static_cast<float>(up_) - static_cast<float>(down_);
  if (dragging_) {
    // A drag of a tenth of the screen's height is the stick pushed all the way.
    float r = std::max(1.0f, engine_.module<Screen>().height() * 0.1f);
    // A drag replaces the keys while it lasts. On a screen 720 high r is 72, so 36 pixels give 0.5
    // and 100 pixels are clamped to 1.
    x = std::clamp(dragX_ / r, -1.0f, 1.0f);
    y = std::clamp(dragY_ / r, -1.0f, 1.0f);
  }
  engine_.module<Input>().setJoystick({x, y});
}

void GameWindow::key(int sym, bool down, bool repeat) {
  Input& in = engine_.module<Input>();
  // Every key also reaches the game by its name ("k", "space").
  std::string name = SDL_GetKeyName(sym);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of a non-ASCII key name can be.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!name.empty() && !repeat) {
    if (down) in.pressKey(name);
    else in.releaseKey(name);
  }
  switch (sym) {
    case SDLK_w: case SDLK_UP: up_ = down; updateStick(); return;
    case SDLK_s: case SDLK_DOWN: down_ = down; updateStick(); return;
    case SDLK_a: case SDLK_LEFT: left_ = down; updateStick(); return;
    case SDLK_d: case SDLK_RIGHT: right_ = down; updateStick(); return;
    default: break;
  }
  for (const auto& kb : kKeyButtons)
    if (kb.key == sym && !repeat) {
      if (down) in.setButtonDown(kb.button);
      else in.setButtonUp(kb.button);
      return;
    }
  // What follows are one-shot commands, so releases and auto-repeat stop here; otherwise holding P
  // would flip the pause over and over.
  if (!down || repeat) return;
  switch (sym) {
    case SDLK_p: paused_ = !paused_; note(paused_ ? "paused" : "playing"); return;
    case SDLK_PERIOD: if (paused_) stepOnce_ = true; return;
    case SDLK_F1: helpOpen_ = !helpOpen_; return;
    case SDLK_F2: inspectorOpen_ = !inspectorOpen_; return;
    case SDLK_F3: setAutopilot(!session_.autopilotOn()); return;
    case SDLK_F4: setOnline(!engine_.module<Services>().system().online()); return;
    default: break;
  }
  // Stops at the first path whose object is active, even if tapPath then finds no button to press
  // there.
  for (const auto& kt : keyTaps())
    if (kt.key == sym)
      for (const auto& path : kt.paths)
        if (SceneObject* o = engine_.findAny(path); o && o->active()) {
          tapPath(path);
          return;
        }
}

void GameWindow::handle(const SDL_Event& e) {
  if (ImGui::GetCurrentContext()) ImGui_ImplSDL2_ProcessEvent(&e);
  // A press on the inspector or the key list is theirs alone: it never reaches the game,
  // nor its recording. ImGui learns where the pointer is only at its next frame, so the
  // panels' own rectangles decide a press that comes before it.
  const bool overlay = inspectorOpen_ || helpOpen_ || !saveMessage_.empty();
  // ImGui gets new frames only while a panel is shown, so its capture flags may be stale at other
  // times and are heeded only with an overlay up.
  bool imguiMouse = overlay && ImGui::GetIO().WantCaptureMouse;
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
    if (inspectorOpen_ && inspector_ && inspector_->covers(x, y)) imguiMouse = true;
    if (helpOpen_ && x >= help_[0] && x < help_[2] && y >= help_[1] && y < help_[3]) imguiMouse = true;
  }
  bool imguiKeys = overlay && ImGui::GetIO().WantTextInput;
  Input& in = engine_.module<Input>();
  const float H = static_cast<float>(engine_.module<Screen>().height());
  switch (e.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized(e.window.data1, e.window.data2);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!imguiKeys) key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (imguiMouse || e.button.button != SDL_BUTTON_LEFT) break;
      // SDL counts y down from the top, the game up from the bottom: at a height of 720 a click at
      // y 100 becomes 620. Vertical motion is negated below for the same reason.
      Vec2 p{static_cast<float>(e.button.x), H - static_cast<float>(e.button.y)};
      finger_ = in.beginTouch(p);
      // The press goes one of two ways until its release: on a target it belongs to that widget,
      // elsewhere it becomes a stick drag starting from zero.
      SceneObject* target = clickTargetAt(engine_, p);
      if (target) {
        pressingWidget_ = true;
        // Something listening to the pointer there hears the press (and the drag).
        in.pressOn(target);
        pointerOnObject_ = true;
      } else {
        dragging_ = true;
        dragX_ = dragY_ = 0;
        updateStick();
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      Vec2 p{static_cast<float>(e.motion.x), H - static_cast<float>(e.motion.y)};
      if (finger_ >= 0) in.moveTouch(finger_, p);
      if (pointerOnObject_) in.dragBy({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
      if (dragging_) {
        dragX_ += static_cast<float>(e.motion.xrel);
        dragY_ -= static_cast<float>(e.motion.yrel);
        updateStick();
      }
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      // The overlay is not asked here: a press begun in the game has to end there even if the
      // pointer is now over a panel. A press the overlay took set no finger or flags, so its
      // release does nothing.
      if (e.button.button != SDL_BUTTON_LEFT) break;
      Vec2 p{static_cast<float>(e.button.x), H - static_cast<float>(e.button.y)};
      if (finger_ >= 0) in.endTouch(finger_);
      finger_ = -1;
      if (pointerOnObject_) in.release();
      pointerOnObject_ = false;
      if (pressingWidget_) {
        pressingWidget_ = false;
        if (SceneObject* w = clickAt(engine_, p)) note("click " + w->path());
      }
      if (dragging_) {
        dragging_ = false;
        updateStick();
      }
      break;
    }
    default: break;
  }
}

void GameWindow::gameStep() {
  // The pilot goes first, so that what it does to the input is there for this very step.
  session_.drivePilot();
  session_.step();
}

void GameWindow::draw() {
  painter_->setBanner(paused_ ? Localization::of(engine_).text("HUD/Paused") : std::string());
  painter_->draw(engine_, picture_);
  // The last argument is the bytes in a row, four per pixel: 800 pixels make 3200.
  SDL_UpdateTexture(texture_, nullptr, picture_.data(), picture_.width() * 4);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  if (inspectorOpen_ || helpOpen_ || !saveMessage_.empty()) {
    // The two backends go before ImGui's own NewFrame, which relies on the display size and
    // pointer they supply.
    imguiRendererNewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (helpOpen_) {
      ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_FirstUseEver);
      ImGui::Begin("Keys (F1)", &helpOpen_, ImGuiWindowFlags_AlwaysAutoResize);
      const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
      help_[0] = at.x, help_[1] = at.y, help_[2] = at.x + size.x, help_[3] = at.y + size.y;
      ImGui::TextUnformatted(helpText());
      ImGui::End();
    }
    if (inspectorOpen_) inspector_->draw(&inspectorOpen_);
    if (!saveMessage_.empty()) {
      const ImVec2 size = ImGui::GetIO().DisplaySize;
      ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.3f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
      ImGui::SetNextWindowSize(ImVec2(std::min(size.x * 0.8f, 560.0f), 0), ImGuiCond_Always);
      ImGui::Begin("Saved progress", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
      ImGui::SetWindowFontScale(1.5f);  // read at a glance, not studied
      ImGui::TextWrapped("%s", saveMessage_.c_str());
      // closeSaveMessage empties the string, so the text has to be drawn before this.
      if (ImGui::Button("Close")) closeSaveMessage();
      ImGui::End();
    }
    ImGui::Render();
    imguiRender(ImGui::GetDrawData(), renderer_);
  }
  // Read before the present, after which SDL no longer guarantees what the back buffer holds.
  if (readBack_) {
    presented_.resize(texW_, texH_);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, presented_.data(), texW_ * 4);
  }
  SDL_RenderPresent(renderer_);
}

void GameWindow::closeSaveMessage() {
  saveMessage_.clear();
  // After a failed closing save the close was held back for this message; now it goes through.
  if (quitOnMessageClose_) closed_ = true;
}

// Save trouble reaches the player on screen, not only the timeline: once per problem, and the
// closing save is tried while the window is still there to say that it failed.
void GameWindow::watchSave() {
  SaveStore& store = session_.store();
  // Runs once, when a close was asked for and the run has no time limit. On failure the close is
  // withdrawn and the game paused so that the message can be read; a second close is not held up.
  if (closed_ && !finalSaveTried_ && options_.seconds <= 0) {
    finalSaveTried_ = true;
    if (!store.save()) {
      saveMessage_ = "The last save failed (" + printable(store.saveProblem()) +
                     "): the progress since the last good save is not on disk.";
      // Marks the problem as told, so the check below does not put up a second message for it.
      shownProblem_ = store.saveProblem();
      note("save trouble shown: " + saveMessage_);
      closed_ = false;
      paused_ = true;
      quitOnMessageClose_ = true;
      return;
    }
  }
  const std::string& problem = store.saveProblem();
  if (problem.empty() || problem == shownProblem_) return;
  shownProblem_ = problem;
  saveMessage_ = "Saving progress failed (" + printable(problem) +
                 "). The game goes on, but the progress since the last good save is not on disk.";
  note("save trouble shown: " + saveMessage_);
}

bool GameWindow::frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  // Has to come before the test of closed_, since a failed closing save withdraws the close.
  watchSave();
  if (closed_) return false;
  const float stepLen = engine_.options().frameStep;
  if (options_.realTime) {
    unsigned long long now = SDL_GetPerformanceCounter();
    owed_ += static_cast<double>(now - lastTick_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTick_ = now;
    // With steps of 1/60 s the cap allows at most 15 steps in one frame.
    owed_ = std::min(owed_, 0.25);  // after a stall, catch up a little, not all of it
  } else {
    // Without real time an unpaused frame runs exactly one step, however long it takes.
    owed_ = stepLen;
  }
  if (paused_) {
    // Time spent paused is thrown away, or it would be played back in a burst on resuming.
    owed_ = 0;
    if (stepOnce_) gameStep();
  } else {
    // The margin of 0.1% lets a step through when rounding leaves owed_ just short of one. With
    // steps of 1/60 s, 40 ms owed give two steps and leave about 6.7 ms for the next frame.
    while (owed_ >= stepLen * 0.999) {
      gameStep();
      owed_ -= stepLen;
    }
  }
  // Cleared whether used or not, so a request made while playing does not fire at a later pause.
  stepOnce_ = false;
  draw();
  // The limit is measured in the session's game time since open, not by the wall clock.
  if (options_.seconds > 0 && session_.gameTime() - startTime_ >= options_.seconds) return false;
  if (options_.realTime) {
    // Sleep what is left of this 60th of a second.
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastTick_) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    // What is still owed counts toward the next step, so it shortens the sleep along with this
    // frame's work: 16.7 - 4 - 5 leaves 7.7 ms, and the cast cuts that to 7.
    double left = stepLen - owed_ - spent;
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
  }
  // The message's Close button can set closed_ during draw, after the test above.
  return !closed_;
}

int GameWindow::run() {
  while (frame()) {
  }
  return 0;
}

int runWindowed(GameSession& session, const WindowOptions& options, std::ostream& err) {
  std::string why;
  auto w = GameWindow::open(session, options, why);
  if (!w) {
    err << "kalkan: --window needs a display (" << why << ")\n";
    return 2;
  }
  return w->run();
}

}  // namespace kalkan
