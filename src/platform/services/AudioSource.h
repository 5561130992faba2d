#pragma once
#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// Plays clips on its object. Headless runs are silent; each play is recorded in the
// services' AudioLog. Clips have no length here, so a played source reports playing
// until it is stopped, disabled or destroyed; one-shots overlap and do not count.
class AudioSource : public Component {
 public:
  AudioClip clip;
  bool playOnAwake = true;  // plays at start, and again each time it is enabled after that
  bool loop = false;
  bool mute = false;

  static void describe(Describer<AudioSource>& d);

  void onCreate() override;
  void onStart() override;
  void onActivate() override;
  void onDeactivate() override;

  float volume() const { return volume_; }
  // Clamped to [0, 1]; NaN reads 0.
  void setVolume(float v);

  // Without a clip, or on a disabled or inactive source, nothing plays.
  void play();
  void stop() { playing_ = false; }
  void playOnce(const AudioClip& c, float volumeScale = 1.0f);
  bool isPlaying() const { return playing_; }

  // For editor-bound events.
  void Play() { play(); }
  void Stop() { stop(); }

 private:
  void record(const AudioClip& c, float volume, bool oneShot);

  float volume_ = 1.0f;
  bool playing_ = false;
};

}  // namespace kalkan
