#pragma once

namespace kalkan {

class Engine;
class Trackable;

// Tweens of the world (filled in by the tween module).
class Tweens {
 public:
  explicit Tweens(Engine& engine) : engine_(engine) {}
  void update(float dt);
  // Ends every tween of the target without completion.
  void killTarget(const Trackable* target);

 private:
  Engine& engine_;
};

}  // namespace kalkan
