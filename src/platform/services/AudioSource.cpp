/*
 * Turns plays of a source into AudioLog entries. Automatic and explicit plays go through play,
 * which marks the source as playing; playOnce only records. Both need a named clip and a running
 * source, and both end in record, which stamps the entry with the object's path and the unscaled
 * time.
 */
#include "platform/services/AudioSource.h"

#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace kalkan {

void AudioSource::describe(Describer<AudioSource>& d) {
  d.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume_)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("playOnStart", &AudioSource::playOnAwake)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .state("isPlaying", &AudioSource::playing_)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

void AudioSource::setVolume(float v) { volume_ = clamp01(v); }

// Scene data may carry any number.
void AudioSource::onCreate() { setVolume(volume_); }

void AudioSource::onStart() {
  if (playOnAwake) play();
}

void AudioSource::onActivate() {
  // Before start this does nothing, leaving the first play to onStart.
  if (started() && playOnAwake) play();
}

void AudioSource::onDeactivate() { playing_ = false; }

void AudioSource::play() {
  if (clip.empty() || !running()) return;
  playing_ = true;
  record(clip, volume_, false);
}

void AudioSource::playOnce(const AudioClip& c, float volumeScale) {
  if (c.empty() || !running()) return;
  // Volume 0.5 at scale 0.5 records 0.25. A scale of 3 is clamped to 1, so a one-shot cannot
  // exceed the source's volume.
  record(c, clamp01(volume_ * clamp01(volumeScale)), true);
}

void AudioSource::record(const AudioClip& c, float volume, bool oneShot) {
  AudioPlay p;
  p.clip = c.name;
  p.objectPath = object().path();
  p.time = engine().clock().realTime();
  p.volume = volume;
  p.oneShot = oneShot;
  p.loop = loop && !oneShot;
  p.muted = mute;
  engine().module<Services>().audio().record(std::move(p));
}

}  // namespace kalkan
