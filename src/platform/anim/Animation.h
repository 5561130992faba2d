#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// What a clip does at its end. In scene data: "Once", "Loop", "PingPong", "ClampForever".
enum class WrapMode { Once, Loop, PingPong, ClampForever };

// A named clip of a clip player, as the scene data gives it:
//   {"name": "Run", "length": 0.8, "wrapMode": "Loop", "speed": 1, "default": true}
// `length` is in seconds and above 0; at most one clip of a list is the default.
struct AnimationClip {
  std::string name;
  float length = 1.0f;
  WrapMode wrapMode = WrapMode::Once;
  float speed = 1.0f;
  bool isDefault = false;
};

// The list is read as a whole so that duplicate names and two defaults are load errors.
template <>
struct FieldTraits<std::vector<AnimationClip>> {
  static constexpr const char* kind = "an array of clips ({\"name\", \"length\", \"wrapMode\", \"speed\", \"default\"})";
  static bool read(const Json& v, std::vector<AnimationClip>* out, FieldReader& r, std::string& err);
  static Json write(const std::vector<AnimationClip>& v);
  static bool empty(const std::vector<AnimationClip>& v) { return v.empty(); }
};

// The playing state of one clip. `time` is the position within the clip in seconds:
// it wraps for Loop, runs back and forth for PingPong, and holds at the length for
// Once (which then stops) and ClampForever (which keeps playing).
struct AnimationState {
  std::string name;
  float length = 1.0f;
  WrapMode wrapMode = WrapMode::Once;
  float speed = 1.0f;
  float time = 0.0f;
  float weight = 0.0f;
  bool playing = false;

  float normalizedTime() const { return safeDiv(time, length); }
  void setTime(float t);

 private:
  friend class Animation;
  float elapsed_ = 0.0f;  // unwrapped play time
  float targetWeight_ = 0.0f;
  float fadeRate_ = 0.0f;  // weight per second while fading
};

// The clip player (the legacy kind): plays named clips from its list, on scaled time.
//   {"type": "Animation", "clips": [{"name": "Idle", "length": 1, "wrapMode": "Loop", "default": true},
//                                   {"name": "Attack", "length": 0.6}], "playAutomatically": true}
// Unknown clip names make play/crossFade return false with one warning per name.
class Animation : public Component {
 public:
  std::vector<AnimationClip> clips;
  bool playAutomatically = true;

  static void describe(Describer<Animation>& d);
  void onEnable() override;
  void onDisable() override;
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
  AnimationState* state(std::string_view name);
  const AnimationState* state(std::string_view name) const;
  const std::vector<AnimationState>& states() const;
  // Adds a clip (or replaces the settings of a clip of that name) from code. The player
  // binds to `clips` on first use: later clips come through here.
  void addClip(const AnimationClip& clip);
  // The default clip's name; empty when there is none.
  std::string_view defaultClip() const;

 private:
  void bind() const;
  AnimationState* find(std::string_view name, bool warn);
  static void rewind(AnimationState& s);
  void playOp(std::string name) { play(name); }
  void crossFadeOp(std::string name) { crossFade(name); }
  void stopOp() { stop(); }

  int stageSlot_ = -1;
  mutable std::vector<AnimationState> states_;
  mutable bool bound_ = false;
  std::vector<std::string> warned_;
};

}  // namespace kalkan
