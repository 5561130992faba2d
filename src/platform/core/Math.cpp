/*
 * Builds, converts, compares and blends the rotations declared in the header. Angles go in and
 * come out in degrees, and the trigonometry works in radians. Directions or axes too short to
 * normalise give the identity. euler and eulerAngles share one axis order and must change
 * together.
 */
#include <algorithm>
#include "platform/core/Math.h"

namespace kalkan {

// A quaternion holds half the angle: 90 degrees about up gives y = w = 0.7071.
Quat Quat::angleAxis(float deg, const Vec3& axis) {
  Vec3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f || !std::isfinite(deg)) return identity();
  float h = deg * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::yawTowards(float x, float z) {
  const float len = std::sqrt(x * x + z * z);
  if (!(len > 0.0f) || !std::isfinite(len)) return identity();
  // Sine and cosine of the yaw, read straight off the direction. For (1, 0), s = 1 and c = 0, so y
  // and w both come to 0.7071, a 90 degree turn.
  const float s = x / len, c = z / len;
  // Half-angle forms: cos(a/2) = sqrt((1 + cos a) / 2), sin(a/2) = sin a / (2 cos(a/2)).
  const float w = std::sqrt(std::max(0.0f, (1.0f + c) * 0.5f));
  // Facing almost straight back, w nears 0 and the division below would break down, so a half turn
  // is returned, signed by the side.
  if (w < 1e-4f) return {0.0f, s >= 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f};
  return {0.0f, s / (2.0f * w), 0.0f, w};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  Quat qx = angleAxis(xDeg, Vec3::right());
  Quat qy = angleAxis(yDeg, Vec3::up());
  Quat qz = angleAxis(zDeg, Vec3::forward());
  return (qy * qx * qz).normalized();
}

Quat Quat::lookRotation(const Vec3& dir, const Vec3& upHint) {
  Vec3 f = dir.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vec3 r = cross(upHint, f).normalized();
  // The cross product vanishes when dir is parallel to the hint, so another axis stands in.
  if (r.sqrMagnitude() == 0.0f) r = cross(Vec3::forward(), f).normalized();  // looking straight up/down
  if (r.sqrMagnitude() == 0.0f) r = Vec3::right();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // Each branch divides by four times a component that is well away from zero. A half turn about
  // up has trace -1 and w = 0, so it takes the m11 branch, with s = 4 and y = 1.
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Vec3 Quat::eulerAngles() const {
  // Inverse of yaw * pitch * roll (Y * X * Z).
  Quat q = normalized();
  float sinp = 2.0f * (q.w * q.x - q.y * q.z);
  float pitch;
  // Rounding can push sinp past 1, where asin gives NaN.
  if (std::fabs(sinp) >= 0.99999f)
    pitch = std::copysign(kPi / 2, sinp);
  else
    pitch = std::asin(sinp);
  float yaw = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
  float roll = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  // Maps -90 to 270, and values a hair under 360 to 0, so that tiny negative angles read as 0.
  auto wrap = [](float rad) {
    float d = std::fmod(rad * kRad2Deg, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9999f) d = 0.0f;
    return d;
  };
  return {wrap(pitch), wrap(yaw), wrap(roll)};
}

float angleBetween(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value; the result lies between 0 and 180.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat slerp(const Quat& a, const Quat& bIn, float t) {
  Quat b = bIn;
  float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Negating b keeps its rotation but takes the shorter way round.
  if (cosom < 0) { cosom = -cosom; b = {-b.x, -b.y, -b.z, -b.w}; }
  float s0, s1;
  // For nearly equal rotations sinom approaches 0, so plain linear weights are used. t is not
  // clamped.
  if (1.0f - cosom > 1e-6f) {
    float om = std::acos(std::min(cosom, 1.0f));
    float sinom = std::sin(om);
    s0 = std::sin((1 - t) * om) / sinom;
    s1 = std::sin(t * om) / sinom;
  } else {
    s0 = 1 - t;
    s1 = t;
  }
  return Quat{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}.normalized();
}

}  // namespace kalkan
