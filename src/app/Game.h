#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

class Button;
class Recorder;

// Exit statuses of every `kalkan` command.
enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,    // an expectation failed, or the game did not get where it was going
  kExitUsage = 2,     // bad arguments, or an unusable scenario or content file
  kExitSaveLost = 3,  // the save is held by another process or unusable, or the closing save failed
};
// The button on the object at the path, or null: what a tap by path lands on.
Button* buttonAt(Engine& engine, const std::string& path);

// Every component type the content may name: the engine's and the game's.
void registerAllTypes(TypeRegistry& r);
// The game's own types, on a registry that has the engine's.
void registerGameTypes(TypeRegistry& r);
// Registers every type once in this process, for the answers gathered from what the types
// declare (the saved keys) where no game runs: the save tools.
void describeAllTypes();
// The content folder: --content, else $KALKAN_CONTENT, else the one beside the sources.
std::filesystem::path defaultContentDir();

// What the command line (or a scenario) says about the device and the run.
struct SessionOptions {
  std::filesystem::path contentDir;
  std::filesystem::path saveDir;  // empty: in memory
  std::uint64_t seed = 1;
  std::string language;           // a language code, empty for the device default
  std::optional<int> memoryMb;
  std::optional<float> loadSeconds;  // how long a background scene load takes
  bool offline = false;
  // How the device's viewer answers a rewarded advert: "watch", "skip" or "none"; and the
  // day's cap of adverts shown (0: none).
  std::string adverts = "watch";
  int advertCap = 0;
  // The stand-in advert screen (the window's): an advert shows until its close button.
  bool advertScreen = false;
  bool quiet = false;
  std::optional<std::size_t> maxObjects;  // live objects beyond which copies are refused
  float frameStep = 1.0f / 60.0f;
  double waitSeconds = 0;  // for a save folder held by another process
  // Where screenshots go (scenario steps, --screenshot-every); empty: the current folder.
  std::filesystem::path screenshotDir;
  // `kalkan play`: game seconds between two screenshots; 0 takes none.
  double screenshotEvery = 0;
  // Game seconds between two state fingerprints in the timeline; 0 prints none.
  double fingerprintEvery = 0;
  // Where the session is written down as a replayable scenario; empty: nowhere.
  std::filesystem::path recordFile;
};


// One headless game: the types, the content, the engine on its save. Prints a
// timeline of scene changes and log lines with game time stamps.
class Autopilot;

class GameSession {
 public:
  // Returns null (with the reasons on `err`, and the exit status in `status`) when the content,
  // an option or the save folder is unusable. Whatever opening the save said comes first in
  // the timeline.
  static std::unique_ptr<GameSession> open(const SessionOptions& options, std::ostream& out, std::ostream& err,
                                           int* status = nullptr);
  ~GameSession();

  // The closing save, and the timeline's last word on where the progress is: `status`, or
  // kExitSaveLost when the progress of the run is not all on disk.
  int finish(int status, bool sayWhere = true);
  // Ends as a crash would: no closing save, nothing more written.
  void kill();
  SaveStore& store() { return *store_; }

  Engine& engine() { return *engine_; }
  const Content& content() const { return *content_; }
  const TypeRegistry& types() const { return types_; }
  // One frame; prints what happened in it.
  void step();
  // Runs until `seconds` of unscaled game time have passed or `until` says stop.
  void runFor(double seconds, const std::function<bool()>& until = {});
  double gameTime() const { return engine_->clock().realTime(); }
  // Taps the button at the object path, as a player would; noted in the timeline.
  bool tap(const std::string& path);
  // A line of the timeline, stamped with the game time.
  void note(const std::string& text);
  // With --record: from here on the session is written down; `scene` holds the scenario
  // keys that load the scene it starts on. The file is written by finish() or kill(); one
  // that cannot be written is found here, before anything is played (false, and noted).
  bool startRecording(const Json& scene, const std::string& title);
  Recorder* recorder() { return recorder_.get(); }
  std::ostream& out() { return out_; }

  // The session's autopilot, the one driver the headless runner, scenarios and the window
  // share: at the controls or not (a recording notes the switch; its activity is noted in the
  // timeline), its goal following the scene: what a person would be after in each.
  void setAutopilot(bool on);
  bool autopilotOn() const { return pilot_ != nullptr; }
  // The device's network on or off (a recording notes the switch).
  void setOnline(bool on);
  // Before a frame: the autopilot reads what the last frame left and sets the inputs for the next.
  void drivePilot();
  // The autopilot lets go and leaves, unrecorded (the window closing, a crash).
  void dropAutopilot();

 private:
  explicit GameSession(std::ostream& out);
  void endRecording(bool killed);
  TypeRegistry types_;
  std::shared_ptr<Content> content_;
  Log storeLog_;
  std::unique_ptr<SaveStore> store_;  // outlives the engine
  std::unique_ptr<Engine> engine_;
  std::ostream& out_;
  std::string lastScene_;
  bool quiet_ = false;
  SessionOptions options_;
  std::unique_ptr<Recorder> recorder_;
  bool recordFailed_ = false;
  double nextFingerprint_ = 0;
  std::unique_ptr<Autopilot> pilot_;  // goes before the engine it drives
  std::string pilotScene_;            // the scene its goal is for
};

}  // namespace kalkan
