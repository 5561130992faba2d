#pragma once
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/Shapes.h"
#include "platform/scene/Component.h"

namespace kalkan {

template <class T>
class Describer;
class Physics;
class RigidBody;

// Base of every collider. A collider takes part in physics while it is enabled and its
// object is active: it joins the world in onActivate and leaves in onDeactivate, and leaving
// ends its contacts without an exit. The world keeps colliders without a body where it last
// saw them and hears of moves, layer changes and destroys of their objects; a change of
// isTrigger or of the shape's fields after the step that follows joining needs reshaped().
class Collider : public Component {
 public:
  // Reports overlaps instead of blocking.
  bool isTrigger = false;
  // Offset of the shape in the object's own space.
  Vec3 center;

  static void describe(Describer<Collider>& d);
  ~Collider() override;
  void onActivate() override;
  void onDeactivate() override;

  // The shape in world space, from the object's world position, rotation and scale in the world.
  virtual WorldShape worldShape() const = 0;
  Aabb bounds() const { return worldShape().bounds(); }
  // The enabled body on this object or on the nearest ancestor that has one.
  RigidBody* body() const;
  // In the world now (enabled, active, not yet left).
  bool inWorld() const { return serial_ != 0; }
  // isTrigger, center or the shape's own fields changed: the next step (or the next query
  // that re-reads the world) takes the new shape.
  void reshaped();

 private:
  friend class Physics;
  Physics* physics_ = nullptr;
  std::uint64_t serial_ = 0;  // registration number; a re-enabled collider gets a new one
  std::uint32_t slot_ = 0;
  std::uint32_t dense_ = 0;
  bool kept_ = false;     // in the world's store of colliders without a body
  bool mover_ = false;    // rebuilt at every step, with its body or as a restless one
  bool loose_ = false;    // a mover without a body: it changed at step after step
  bool changed_ = false;  // queued to be looked at again
  std::uint64_t lastChange_ = ~0ull;  // the step its last change was looked at; ~0: none yet
  // Attached-body cache, valid while no body joined or left and the parent is the same.
  mutable std::uint64_t bodyEpoch_ = ~0ull;
  mutable const SceneObject* bodyParent_ = nullptr;
  mutable RigidBody* body_ = nullptr;
};

}  // namespace kalkan
