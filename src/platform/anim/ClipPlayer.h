#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// What a clip does at its end. In scene data: "Once", "Loop", "BackAndForth", "HoldLast".
enum class Repeat { Once, Loop, BackAndForth, HoldLast };

// A named clip of a clip player, as the scene data gives it:
//   {"name": "Run", "length": 0.8, "repeat": "Loop", "speed": 1, "default": true}
// `length` is in seconds and above 0; at most one clip of a list is the default.
struct Clip {
  std::string name;
  float length = 1.0f;
  Repeat repeat = Repeat::Once;
  float speed = 1.0f;
  bool isDefault = false;
};

// The list is read as a whole so that duplicate names and two defaults are load errors.
template <>
struct FieldTraits<std::vector<Clip>> {
  static constexpr const char* kind = "an array of clips ({\"name\", \"length\", \"repeat\", \"speed\", \"default\"})";
  static bool read(const Json& v, std::vector<Clip>* out, FieldReader& r, std::string& err);
  static Json write(const std::vector<Clip>& v);
  static bool empty(const std::vector<Clip>& v) { return v.empty(); }
};

// The playing state of one clip. `time` is the position within the clip in seconds:
// it wraps for Loop, runs back and forth for BackAndForth, and holds at the length for
// Once (which then stops) and HoldLast (which keeps playing).
struct ClipState {
  std::string name;
  float length = 1.0f;
  Repeat repeat = Repeat::Once;
  float speed = 1.0f;
  float time = 0.0f;
  float weight = 0.0f;
  bool playing = false;

  float normalizedTime() const { return safeDiv(time, length); }
  void setTime(float t);

 private:
  friend class ClipPlayer;
  float elapsed_ = 0.0f;  // unwrapped play time
  float targetWeight_ = 0.0f;
  float fadeRate_ = 0.0f;  // weight per second while fading
};

// The clip player (the legacy kind): plays named clips from its list, on scaled time.
//   {"type": "ClipPlayer", "clips": [{"name": "Idle", "length": 1, "repeat": "Loop", "default": true},
//                                   {"name": "Attack", "length": 0.6}], "autoPlay": true}
// Unknown clip names make play/crossFade return false with one warning per name.
class ClipPlayer : public Component {
 public:
  std::vector<Clip> clips;
  bool autoPlay = true;

  static void describe(Describer<ClipPlayer>& d);
  void onActivate() override;
  void onDeactivate() override;
  // One step on scaled time; the animation frame stage calls it.
  void advance();

  // Plays the clip at full weight and stops every other; a clip already playing
  // continues from its time (it is not restarted).
  bool play(std::string_view name);
  // Plays the default clip, if the list has one.
  bool play();
  // Fades the clip in and every other playing clip out over `fadeLength` seconds; the
  // faded-out clips stop. A playing clip is not restarted.
  bool crossFade(std::string_view name, float fadeLength = 0.3f);
  bool isPlaying(std::string_view name) const;
  bool isPlaying() const;
  // Stops and rewinds every clip, or one.
  void stop();
  void stop(std::string_view name);
  // The clip's state, null for an unknown name. Valid while the component lives and
  // no clip is added.
  ClipState* state(std::string_view name);
  const ClipState* state(std::string_view name) const;
  const std::vector<ClipState>& states() const;
  // Adds a clip (or replaces the settings of a clip of that name) from code. The player
  // binds to `clips` on first use: later clips come through here.
  void addClip(const Clip& clip);
  // The default clip's name; empty when there is none.
  std::string_view defaultClip() const;

 private:
  void bind() const;
  ClipState* find(std::string_view name, bool warn);
  static void rewind(ClipState& s);
  void playOp(std::string name) { play(name); }
  void crossFadeOp(std::string name) { crossFade(name); }
  void stopOp() { stop(); }

  int stageSlot_ = -1;
  mutable std::vector<ClipState> states_;
  mutable bool bound_ = false;
  std::vector<std::string> warned_;
};

}  // namespace kalkan
