#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/reflect/Types.h"

namespace kalkan {

class Engine;
class GameSession;
struct InputEvent;

// Writes a played session down as a scenario that `kalkan run` replays: the seed, the
// device, the starting save and scene, every input the game received at the unscaled
// time it arrived (taps, touches, the pointer, keys, virtual buttons, joystick changes,
// screen sizes, the network, autopilot switches), a state fingerprint on the first frame
// of each scene the first time it comes and every kFingerprintSeconds of game time, and at
// the end expectations that pin the outcome.
//
// Inputs that arrive between two frames take the time of the frame before them, written
// to the millisecond below it: the replay gives them to the game at the same place.
// The autopilot is written as its switch, not its inputs: it reads only the game's state
// and draws no random numbers, so the replay runs it again to the same inputs, and a file
// stays small however long it drove.
class Recorder {
 public:
  static constexpr double kFingerprintSeconds = 10.0;

  Recorder(GameSession& session, std::filesystem::path file, std::string title);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // From here on the session's inputs are written down. `scene` holds the scenario keys
  // that load the starting scene ({"scene": name}, or {"objects": [...], "sceneName": ...});
  // the starting save is what the session's store holds now.
  void start(const Json& scene, std::uint64_t seed);
  bool started() const { return started_; }
  // A step written as it is ({"call": ..., "arg": ...}, {"set": ...}, ...).
  void step(Json action);
  void autopilot(bool on);
  void online(bool on);
  // Around each frame of the session.
  void beforeFrame();
  void afterFrame();
  // The end: expectations pinning the outcome, then the file. After a kill, only what
  // reached disk is expected. False with the reason when the file cannot be written.
  bool finish(bool killed, std::string& why);
  const std::filesystem::path& file() const { return file_; }

 private:
  void input(const InputEvent& ev);
  double at() const;
  void fingerprint();

  GameSession& s_;
  Engine& e_;
  std::filesystem::path file_;
  Json doc_;
  Json steps_ = Json::array();
  bool started_ = false;
  bool finished_ = false;
  bool stickDirty_ = false;
  float stickX_ = 0, stickY_ = 0;
  double nextFingerprint_ = kFingerprintSeconds;
  std::string scene_;  // the scene of the last frame
  std::set<std::string> scenesSeen_;
  // The touch move written last: later moves of that finger before the next frame join it.
  std::uint64_t moveFrame_ = ~0ull;
  int moveFinger_ = -1;
  std::size_t moveStep_ = 0;
  std::vector<std::string> lastDigests_;
};

// A float as JSON that prints as its shortest decimal and reads back as the same float.
Json floatJson(float v);

}  // namespace kalkan

namespace kalkan {

struct StateFingerprint;

// A fingerprint step's value: {"hash", "objects", "changed"}, where "changed" lists, for
// each object whose digest differs from `last` (which becomes now's), "index:digest" or
// the parts that changed, "index~" with a mask of them and their new characters,
// whichever is shorter.
Json fingerprintJson(const StateFingerprint& now, std::vector<std::string>& last);
// Brings the digests of the fingerprint before up to this one's; false when the value is
// not one fingerprintJson writes.
bool applyFingerprintJson(const Json& v, std::vector<std::string>& digests);

}  // namespace kalkan
