#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kalkan {

// One sound that would have been heard.
struct AudioPlay {
  std::string clip;
  std::string objectPath;  // the audio source's object
  double time = 0;         // unscaled seconds
  float volume = 1;        // the source's volume (times the one-shot's scale), before the listener's
  bool oneShot = false;
  bool loop = false;
  bool muted = false;
};

// Headless audio plays nothing; every play of every audio source lands here. Also holds
// the listener's master volume.
class AudioLog {
 public:
  void record(AudioPlay p) { plays_.push_back(std::move(p)); }
  const std::vector<AudioPlay>& plays() const { return plays_; }
  std::size_t count(std::string_view clip) const {
    std::size_t n = 0;
    for (const auto& p : plays_) n += p.clip == clip;
    return n;
  }
  void clear() { plays_.clear(); }

  float listenerVolume() const { return listenerVolume_; }
  // Clamped to [0, 1]; NaN reads 0.
  void setListenerVolume(float v) { listenerVolume_ = clamp01(v); }

 private:
  std::vector<AudioPlay> plays_;
  float listenerVolume_ = 1.0f;
};

}  // namespace kalkan
