#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/WindowModule.h"
#include "platform/picture/Pixels.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace kalkan {

class Autopilot;
class Inspector;
class ScenePainter;

// An SDL2 window on a running game session: it shows the scene picture, turns clicks,
// drags and keys into the game's input and taps, and carries the inspector (F2). The
// game is the same as headless, frame for frame: the window only drives its input and
// looks at it.
class GameWindow {
 public:
  // Null with the reason in `err` when there is no display or SDL cannot start.
  static std::unique_ptr<GameWindow> open(GameSession& session, const WindowOptions& options, std::string& err);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Handles pending events, steps the game, draws. False once the window was closed or
  // the time given ran out.
  bool frame();
  // Plays until closed or the time runs out; 0 on a clean close.
  int run();

  // The window's own pixels as last presented (read back from the renderer).
  const Pixels& presented() const { return presented_; }
  // Read the window back at every presented frame (tests).
  void setReadBack(bool on) { readBack_ = on; }
  // The scene picture of the last frame drawn, before any overlay.
  const Pixels& picture() const { return picture_; }

  bool paused() const { return paused_; }
  void setPaused(bool on) { paused_ = on; }
  // One game step while paused.
  void stepOnce() { stepOnce_ = true; }
  bool autopilotOn() const { return session_.autopilotOn(); }
  void setAutopilot(bool on);
  // The device's network, as F4 switches it.
  void setOnline(bool on);
  bool inspectorOpen() const { return inspector_ != nullptr && inspectorOpen_; }
  // The line the window last wrote to the timeline (a refused tap, a key's effect).
  const std::string& lastNote() const { return lastNote_; }
  // The save trouble shown on screen for the player to read and close; empty when none is.
  const std::string& saveMessage() const { return saveMessage_; }
  // As the player's press of the message's Close button.
  void closeSaveMessage();

  // The keys and what they do, as F1 shows them.
  static const char* helpText();

 private:
  GameWindow(GameSession& session, const WindowOptions& options);
  void handle(const SDL_Event& e);
  void key(int sym, bool down, bool repeat);
  void updateStick();
  void tapPath(const std::string& path);
  void note(const std::string& text);
  void gameStep();
  void draw();
  void resized(int w, int h);

  GameSession& session_;
  Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  std::unique_ptr<ScenePainter> painter_;
  std::unique_ptr<Inspector> inspector_;
  bool inspectorOpen_ = false;
  bool helpOpen_ = false;
  float help_[4] = {};  // the key list's rectangle at its last draw (x0, y0, x1, y1)
  Pixels picture_;
  Pixels presented_;
  bool readBack_ = false;
  bool closed_ = false;
  std::string saveMessage_;
  std::string shownProblem_;      // the save problem the player has been told of
  bool finalSaveTried_ = false;   // at the window's close, before it goes
  bool quitOnMessageClose_ = false;
  void watchSave();
  bool paused_ = false;
  bool stepOnce_ = false;
  double owed_ = 0;
  unsigned long long lastTick_ = 0;
  double startTime_ = 0;
  std::string lastNote_;
  // The keyboard stick: W/A/S/D and the arrow keys.
  bool up_ = false, down_ = false, left_ = false, right_ = false;
  // A press that began on the screen outside any widget steers the stick by dragging.
  bool dragging_ = false;
  float dragX_ = 0, dragY_ = 0;
  int finger_ = -1;
  // A press on a widget: clicked on release over the same widget.
  bool pressingWidget_ = false;
  bool pointerOnObject_ = false;
};

// Plays the session's loaded scene in a window until it is closed. 2 with one line on
// `err` when there is no display.
int runWindowed(GameSession& session, const WindowOptions& options, std::ostream& err);

}  // namespace kalkan
