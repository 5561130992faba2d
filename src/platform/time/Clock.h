#pragma once
#include <cstdint>

namespace kalkan {

// Timers compare due times with this slack, so a wait of N frames' length ends on the
// Nth frame despite rounding in the accumulated clock.
inline constexpr double kTimeEpsilon = 1e-6;

// The one clock of a world. Scaled time drives scheduled calls, routines, tweens,
// physics and movement; the unscaled clock keeps running at time scale 0.
class Clock {
 public:
  double time() const { return time_; }
  double realTime() const { return realTime_; }
  float deltaTime() const { return deltaTime_; }
  float realStep() const { return realStep_; }
  float timeScale() const { return timeScale_; }
  // Negative and non-finite scales are refused as 0.
  void setTimeScale(float s) { timeScale_ = (s > 0.0f && s < 1e6f) ? s : 0.0f; }
  float physicsStep() const { return physicsStep_; }
  void setPhysicsStep(float s) { if (s > 1e-5f && s < 1.0f) physicsStep_ = s; }
  std::uint64_t frameCount() const { return frame_; }

  // Advances both clocks by one frame of unscaled length dt.
  void advance(float dt) {
    if (!(dt >= 0.0f) || dt > 10.0f) dt = dt > 10.0f ? 10.0f : 0.0f;
    realStep_ = dt;
    deltaTime_ = dt * timeScale_;
    realTime_ += dt;
    time_ += deltaTime_;
    ++frame_;
  }

 private:
  double time_ = 0;
  double realTime_ = 0;
  float deltaTime_ = 0;
  float realStep_ = 0;
  float timeScale_ = 1;
  float physicsStep_ = 0.02f;
  std::uint64_t frame_ = 0;
};

}  // namespace kalkan
