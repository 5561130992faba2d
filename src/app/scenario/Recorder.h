#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/scenario/ScenarioKinds.h"
#include "platform/reflect/Types.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

class Engine;
class GameSession;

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
  // What the session saw, written down by the step kinds it is theirs to write.
  void record(const Seen& seen);
  // A scenario's own step as it runs, for its kind to write down.
  void scenarioStep(const StepKind& kind, const Json& step);
  // Around each frame of the session.
  void beforeFrame();
  void afterFrame();
  // The end: expectations pinning the outcome, then the file. After a kill, only what
  // reached disk is expected. False with the reason when the file cannot be written.
  bool finish(bool killed, std::string& why);
  const std::filesystem::path& file() const { return file_; }

 private:
  friend class Recording;
  double at() const;
  void write(const StepKind& kind, Json value, Json extra);
  Json savedValues(const std::vector<SaveStore::Entry>& entries);

  GameSession& s_;
  Engine& e_;
  std::filesystem::path file_;
  Json doc_;
  Json steps_ = Json::array();
  bool started_ = false;
  bool finished_ = false;
  double nextFingerprint_ = kFingerprintSeconds;
  std::string scene_;  // the scene of the last frame
  std::set<std::string> scenesSeen_;
  // The step that later ones of its kind and key in the same frame join.
  const StepKind* joinKind_ = nullptr;
  int joinKey_ = 0;
  std::uint64_t joinFrame_ = ~0ull;
  std::size_t joinStep_ = 0;
  // The step written just before the next frame.
  const StepKind* pendingKind_ = nullptr;
  Json pending_;
  std::vector<std::string> lastDigests_;
  std::set<std::string> unreadKeys_;  // in the save, though the game never reads them
};

// What a step kind writing itself down reaches of the recorder.
class Recording {
 public:
  Recording(Recorder& r, const StepKind& kind) : r_(r), kind_(kind) {}
  GameSession& session() { return r_.s_; }
  Engine& engine() { return r_.e_; }
  const StepKind& kind() const { return kind_; }
  bool beforeFirstFrame() const;
  // The scenario being written: its device, what holds from the first frame.
  Json& document() { return r_.doc_; }
  // A step of this kind at the time of the last frame, with the kind's extra key if given.
  void write(Json value, Json extra = nullptr) { r_.write(kind_, std::move(value), std::move(extra)); }
  // The same, or in place of the value of this kind's step written last when that came in
  // this frame under the same `key`: what changed twice between two frames counts once.
  void writeJoined(Json value, int key);
  // Written just before the next frame, in place of one still waiting there; dropped when
  // no frame comes.
  void writeBeforeFrame(Json value);
  // The digests of the fingerprint written last.
  std::vector<std::string>& digests() { return r_.lastDigests_; }
  // Stored values as a starting save or an expectation writes them.
  Json savedValues(const std::vector<SaveStore::Entry>& entries) { return r_.savedValues(entries); }

 private:
  Recorder& r_;
  const StepKind& kind_;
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
