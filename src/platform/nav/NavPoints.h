#pragma once
#include <cmath>

#include "platform/core/Math.h"

namespace kalkan::navpoints {

// Detour takes and gives points as three floats in a row, and arrays of them as arrays of Vec3.
static_assert(sizeof(Vec3) == 3 * sizeof(float));
inline const float* f3(const Vec3& v) { return &v.x; }
inline Vec3 v3(const float* p) { return {p[0], p[1], p[2]}; }

// Distances on the ground (x, z): how paths are measured and agents kept apart.
inline float sqrFlatDistance(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}
inline float flatDistance(const Vec3& a, const Vec3& b) { return std::sqrt(sqrFlatDistance(a, b)); }

}  // namespace kalkan::navpoints
