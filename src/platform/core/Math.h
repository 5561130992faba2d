#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace kalkan {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Helpers that keep NaN and infinity out of the engine. Gameplay code divides through
// these wherever the divisor comes from data (a health maximum, an experience target).
inline float finiteOr(float v, float fallback = 0.0f) { return std::isfinite(v) ? v : fallback; }
inline float safeDiv(float num, float den, float fallback = 0.0f) {
  if (den == 0.0f || !std::isfinite(den)) return fallback;
  return finiteOr(num / den, fallback);
}
inline float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
inline float clampf(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline bool approx(float a, float b, float eps = 1e-4f) { return std::fabs(a - b) <= eps; }

// Index into a list that may be empty: null instead of a read past the end.
template <class T>
T* at(std::vector<T>& v, std::ptrdiff_t i) {
  return (i >= 0 && static_cast<std::size_t>(i) < v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}
template <class T>
const T* at(const std::vector<T>& v, std::ptrdiff_t i) {
  return (i >= 0 && static_cast<std::size_t>(i) < v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}

// Angle in degrees normalised to (-180, 180].
inline float normalizeAngle(float deg) {
  if (!std::isfinite(deg)) return 0.0f;
  float a = std::fmod(deg, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}
// Shortest signed difference to - from, in [-180, 180].
inline float deltaAngle(float from, float to) { return normalizeAngle(normalizeAngle(to) - normalizeAngle(from)); }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {safeDiv(x, s), safeDiv(y, s), safeDiv(z, s)}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3& o) const = default;

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Zero vector for a zero (or non-finite) input, never NaN.
  Vec3 normalized() const {
    float m = magnitude();
    if (!(m > 1e-8f) || !std::isfinite(m)) return {};
    return {x / m, y / m, z / m};
  }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};
inline constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
inline constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(const Vec3& a, const Vec3& b) { return (a - b).magnitude(); }
inline constexpr float sqrDistance(const Vec3& a, const Vec3& b) { return (a - b).sqrMagnitude(); }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
// Moves current towards target by at most maxDelta, without overshoot.
inline Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float m = d.magnitude();
  if (m <= maxDelta || m < 1e-8f) return target;
  return current + d * (maxDelta / m);
}

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2& o) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color& o) const = default;
};

// Unit quaternion. Euler angles are in degrees, applied Z then X then Y (yaw last),
// matching a Y-up, Z-forward, left-handed world.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat identity() { return {}; }
  static Quat angleAxis(float deg, const Vec3& axis);
  static Quat euler(float xDeg, float yDeg, float zDeg);
  static Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
  // Rotation whose forward is dir and whose up is as close to up as possible.
  // A zero direction gives the identity rather than NaN.
  static Quat lookRotation(const Vec3& dir, const Vec3& up = Vec3::up());
  // The turn about world up whose forward is (x, 0, z), without trigonometry; a zero
  // direction gives the identity.
  static Quat yawTowards(float x, float z);

  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  bool operator==(const Quat& o) const = default;
};

// Inline: every rotation set on an object goes through it.
inline Quat Quat::normalized() const {
  const float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (!(m > 1e-12f) || !std::isfinite(m)) return identity();
  return {x / m, y / m, z / m, w / m};
}
float angleBetween(const Quat& a, const Quat& b);
Quat slerp(const Quat& a, const Quat& b, float t);

}  // namespace kalkan
