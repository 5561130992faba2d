#pragma once
#include <cstdint>

namespace kalkan {

// The game's one random source. Own generator and mapping (not <random>'s
// distributions) so a seed gives the same run on every standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  // Uniform integer in [lo, hi); lo when the range is empty.
  int range(int lo, int hi);
  // Uniform float in [lo, hi] (either order).
  float range(float lo, float hi);
  // Uniform float in [0, 1].
  float value();
  std::uint64_t next();
  // The generator's state word by word (fingerprints of a run compare it).
  std::uint64_t stateWord(int i) const { return s_[i & 3]; }

 private:
  std::uint64_t s_[4]{};
  std::uint64_t seed_ = 1;
};

}  // namespace kalkan
