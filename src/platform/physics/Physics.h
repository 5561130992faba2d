#pragma once

namespace kalkan {

class Engine;

// Colliders, contacts, ray casts and rigid bodies of the world.
class Physics {
 public:
  explicit Physics(Engine& engine) : engine_(engine) {}
  // One fixed step of scaled time: bodies move, then contacts are dispatched.
  void step(float dt);

 private:
  Engine& engine_;
};

}  // namespace kalkan
