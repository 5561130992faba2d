#pragma once
#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// A flying arrow: an object tagged "Arrow" that moves in a straight line on scaled
// time, ray-casting each frame's stretch of its flight. The first solid collider hit
// ends it: a health component on the hit object (or an ancestor) takes the arrow's
// damage as a blow from the shooter, then the arrow is destroyed. Colliders of the
// shooter and of what the shooter rides are passed through. An arrow that flies its
// whole range unhurt is destroyed too. It also carries a small trigger sphere, so
// creatures that swallow arrows on contact see it.
class ArrowProjectile : public Component {
 public:
  static void describe(Describer<ArrowProjectile>& d);

  struct Shot {
    Vec3 origin;
    Vec3 direction;
    float speed = 40.0f;
    float range = 60.0f;
    float damage = 0.0f;
    SceneObject* shooter = nullptr;
    SceneObject* mount = nullptr;  // passed through as well
    const Template* look = nullptr;  // copied for the arrow's object when set
  };
  // Creates the arrow's object; null when the direction is zero or not finite.
  static ArrowProjectile* launch(Engine& engine, const Shot& shot);

  // A bow as the components that carry one set it (the hero's, the horse's): its arrows'
  // speed, range and look, and where they leave from, `height` up and `ahead` metres along.
  struct Bow {
    float speed;
    float range;
    float height;
    float ahead;
    const Template& look;
  };
  // One arrow of `bow` from `position` along `forward`.
  static ArrowProjectile* shoot(Engine& engine, const Bow& bow, Vec3 position, Vec3 forward, float damage,
                                SceneObject* shooter, SceneObject* mount);

  void onUpdate() override;

  // Settings (set by launch; scene data may place a still arrow).
  Vec3 direction{0, 0, 1};
  float speed = 40.0f;
  float range = 60.0f;
  float damage = 0.0f;
  Ref<SceneObject> shooter;
  Ref<SceneObject> mount;

 private:
  bool ignored(const SceneObject* o) const;
  float flown_ = 0.0f;
  bool done_ = false;
};

}  // namespace kalkan
