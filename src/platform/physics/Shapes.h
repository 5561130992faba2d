#pragma once
#include <cstdint>

#include "platform/core/Math.h"

namespace kalkan {

struct Aabb {
  Vec3 min, max;
  bool overlaps(const Aabb& o, float margin = 0.0f) const {
    return min.x <= o.max.x + margin && o.min.x <= max.x + margin && min.y <= o.max.y + margin &&
           o.min.y <= max.y + margin && min.z <= o.max.z + margin && o.min.z <= max.z + margin;
  }
  bool isFinite() const { return min.isFinite() && max.isFinite(); }
};

// A collider's shape in world space. Every shape is a core (a point, a segment or an
// oriented box) grown by a radius, which lets one distance routine serve all pairs.
struct WorldShape {
  enum Kind : std::uint8_t { Sphere, Capsule, Box };
  Kind kind = Sphere;
  Vec3 a;                     // sphere centre, capsule end, box centre
  Vec3 b;                     // capsule's other end
  Vec3 axis[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};  // box axes, unit length
  Vec3 half;                  // box half extents
  float radius = 0;           // sphere and capsule

  Aabb bounds() const;
  bool isFinite() const;
  void translate(const Vec3& d) {
    a += d;
    b += d;
  }
};

// How two shapes touch. `normal` points from B towards A (the way A must move to come
// apart), `depth` is the penetration (negative: the gap), `point` lies between them.
struct ShapeContact {
  Vec3 normal{0, 1, 0};
  Vec3 point;
  float depth = 0;
};

// True when the shapes are closer than `skin` (touching or overlapping).
bool shapeContact(const WorldShape& A, const WorldShape& B, float skin, ShapeContact& out);

// Ray against one shape; `dir` is unit length. A ray that starts inside the shape
// does not hit it (the way a player's pick from inside a volume should not stop there).
bool rayShape(const Vec3& origin, const Vec3& dir, float maxDistance, const WorldShape& s, float& t, Vec3& normal);

// Ray against a box: the stretch [t0, t1] of the ray inside it (t0 is 0 when starting inside).
bool rayAabb(const Vec3& origin, const Vec3& dir, const Aabb& box, float maxDistance, float& t0, float& t1);

}  // namespace kalkan
