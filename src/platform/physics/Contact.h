#pragma once
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kalkan {

class Collider;
class RigidBody;
class SceneObject;

// What one side of a collision start learns about the other side.
struct Contact {
  Ref<Collider> collider;    // the other collider
  Ref<SceneObject> object;   // its object
  Ref<RigidBody> body;  // its body, if it has one
  Vec3 point;                // between the two surfaces
  Vec3 normal;               // from the other collider towards this one
  Vec3 relativeVelocity;     // the other's velocity minus this one's, before the push-out
};

struct RayHit {
  Ref<Collider> collider;
  Ref<SceneObject> object;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

}  // namespace kalkan
