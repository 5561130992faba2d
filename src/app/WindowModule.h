#pragma once
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace kalkan {

class Engine;
class GameSession;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  // Steps the game as real time owes, at its fixed step; off, every frame() is one step
  // (tests drive the window frame by frame).
  bool realTime = true;
  bool autopilot = false;
  // Stop after this many game seconds (0: when the window is closed).
  double seconds = 0;
  // Without a visible window (tests under a virtual display still get one; this only
  // keeps it off the screen).
  bool hidden = false;
};

// Draws the running scene and writes it as a PNG file; its fonts are opened once, by the
// first picture.
class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  // The picture at the engine's screen size times `sizeFactor` (below 1 counts as 1).
  // False with the reason in `err`.
  virtual bool write(Engine& engine, const std::filesystem::path& file, int sizeFactor, std::string& err) = 0;
};

// Everything that draws: the window, its inspector and the scene picture with its font,
// text and PNG libraries. It is a module of its own beside the executable, opened only
// when something is drawn, so a headless run maps none of those libraries.
class WindowModule {
 public:
  virtual ~WindowModule() = default;
  virtual std::unique_ptr<PictureWriter> pictureWriter() = 0;
  // Plays the session's loaded scene in a window until it is closed. 2 with one line on
  // `err` when there is no display.
  virtual int runWindowed(GameSession& session, const WindowOptions& options, std::ostream& err) = 0;
};

// The module's file, in the executable's folder.
constexpr const char* kWindowModuleFile = "libkalkan_window.so";

// The window module: opened at the first call and kept. Null, with why in `why`, when
// the file is missing or does not load.
WindowModule* windowModule(std::string& why);
// The same, for a command that cannot go on without it: null after one line on `err`.
WindowModule* requireWindowModule(std::ostream& err);
// A program that links the module's code (the tests) uses it in place of the file.
void useLinkedWindowModule(WindowModule* linked);

}  // namespace kalkan

// The module's one entry point, looked up by name once it is opened.
extern "C" kalkan::WindowModule* kalkan_window_module();
