/*
 * Tests spheres, capsules and oriented boxes against each other and against rays, and computes
 * their world bounds. shapeContact picks a routine by kind: round shapes are a point or segment
 * core grown by a radius, and box pairs go through separating axes. Contact normals point from B
 * towards A, and a negative depth is a gap still within skin. rayShape needs a unit direction and
 * reports no hit for a ray that starts inside the shape.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kalkan {

namespace {

// Mostly compared with squared lengths, so a segment shorter than about 0.0003 counts as a point.
constexpr float kEps = 1e-7f;

inline float comp(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
inline Vec3 vmin(const Vec3& a, const Vec3& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vec3 vmax(const Vec3& a, const Vec3& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// Closest points between segments p1q1 and p2q2 (a point is a segment of length 0).
void closestSegSeg(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  float s = 0, t = 0;
  // Two points: s and t stay 0, which also avoids dividing by a or e.
  if (a <= kEps && e <= kEps) {
  } else if (a <= kEps) {
    t = clamp01(f / e);
  } else {
    float c = dot(d1, r);
    if (e <= kEps) {
      s = clamp01(-c / a);
    } else {
      float b = dot(d1, d2);
      // Near zero for parallel segments, where s starts at 0 and t follows from it.
      float denom = a * e - b * b;
      s = denom > kEps ? clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      // When t leaves its segment it is clamped, and s must be solved again for that end. Segment
      // (0,0,0)-(2,0,0) against (3,1,0)-(3,5,0) gives s = 1, t = -0.25; t becomes 0 and s, clamped
      // from 1.5, stays 1.
      if (t < 0) {
        t = 0;
        s = clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = clamp01((b - c) / a);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// The dot products give box coordinates only because the axes are unit length and perpendicular;
// box.a is the centre.
Vec3 toLocal(const WorldShape& box, const Vec3& p) {
  Vec3 d = p - box.a;
  return {dot(d, box.axis[0]), dot(d, box.axis[1]), dot(d, box.axis[2])};
}

Vec3 closestOnBox(const WorldShape& box, const Vec3& p) {
  Vec3 l = toLocal(box, p);
  Vec3 out = box.a;
  for (int i = 0; i < 3; ++i) {
    float h = comp(box.half, i);
    // A point inside the box is not clamped on any axis and comes back as itself, so its distance
    // is 0.
    out += box.axis[i] * std::clamp(comp(l, i), -h, h);
  }
  return out;
}

float sqrDistToBox(const WorldShape& box, const Vec3& p) { return (p - closestOnBox(box, p)).sqrMagnitude(); }

// For a point inside the box: the face it is nearest to, as the push-out direction and
// the distance to that face.
void insidePush(const WorldShape& box, const Vec3& p, Vec3& normal, float& gap) {
  Vec3 l = toLocal(box, p);
  gap = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    float li = comp(l, i);
    float g = comp(box.half, i) - std::fabs(li);
    if (g < gap) {
      gap = g;
      normal = box.axis[i] * (li < 0 ? -1.0f : 1.0f);
    }
  }
  // Rounding can leave a point on a face slightly outside, which would make the gap negative.
  gap = std::max(gap, 0.0f);
}

// The segment parameter nearest to a box. In the box's frame the squared distance is,
// between the points where the segment crosses a face plane, a quadratic in t; the
// minimum over those few pieces is exact.
float segmentBoxParam(const Vec3& a, const Vec3& b, const WorldShape& box) {
  Vec3 la = toLocal(box, a);
  Vec3 ab = b - a;
  Vec3 ld{dot(ab, box.axis[0]), dot(ab, box.axis[1]), dot(ab, box.axis[2])};
  if (dot(ld, ld) <= kEps) return 0.0f;
  // Room for both ends plus at most two face crossings on each of three axes.
  float cuts[8];
  int n = 0;
  cuts[n++] = 0.0f;
  cuts[n++] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    float di = comp(ld, i);
    if (std::fabs(di) < 1e-12f) continue;
    for (float side : {-1.0f, 1.0f}) {
      float t = (side * comp(box.half, i) - comp(la, i)) / di;
      if (t > 0.0f && t < 1.0f) cuts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // at most eight: insertion sort
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  auto f = [&](float t) {
    float s = 0;
    for (int i = 0; i < 3; ++i) {
      float p = comp(la, i) + comp(ld, i) * t, h = comp(box.half, i);
      float e = p > h ? p - h : p < -h ? p + h : 0.0f;
      s += e * e;
    }
    return s;
  };
  float bestT = 0, best = f(0);
  for (int k = 0; k + 1 < n; ++k) {
    float t0 = cuts[k], t1 = cuts[k + 1];
    // No face plane is crossed within a piece, so its midpoint tells which faces the whole piece
    // lies beyond.
    float tm = 0.5f * (t0 + t1);
    float qa = 0, qb = 0;  // the piece's quadratic: qa t^2 + qb t + const
    for (int i = 0; i < 3; ++i) {
      float di = comp(ld, i), p = comp(la, i) + di * tm, h = comp(box.half, i);
      if (p > h || p < -h) {
        float c = comp(la, i) - (p > h ? h : -h);
        qa += di * di;
        qb += 2 * di * c;
      }
    }
    // The vertex of the quadratic, held to the piece. For half extents of 1 and a segment from
    // (-3,2,0) to (3,2,0), the first piece has qa = 36 and qb = -24, so t = 1/3, where the segment
    // comes level with the box. With qa near 0 the distance hardly changes along the piece, and
    // its start will do.
    float t = qa > kEps ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
    float v = f(t);
    if (v < best) {
      best = v;
      bestT = t;
    }
  }
  if (f(1.0f) < best) bestT = 1.0f;
  return bestT;
}

// A point or segment grown by a radius against a box.
bool roundVsBox(const Vec3& a, const Vec3& b, float r, const WorldShape& box, float skin, ShapeContact& out) {
  float reach = r + skin;
  float t = segmentBoxParam(a, b, box);
  Vec3 p = lerp(a, b, t);
  Vec3 q = closestOnBox(box, p);
  float d2 = (p - q).sqrMagnitude();
  if (d2 > reach * reach) return false;
  float d = std::sqrt(d2);
  if (d > 1e-5f) {
    out.normal = (p - q) / d;
    // Goes negative in the skin: a radius of 0.5 with the core 0.505 away gives -0.005.
    out.depth = r - d;
    out.point = q;
    return true;
  }
  // The core reaches inside: push out from the deepest of the points we know.
  Vec3 cands[3] = {p, a, b};
  float best = -1;
  for (const Vec3& c : cands) {
    // insidePush only makes sense for points in the box, so an end that lies outside is left out.
    if (sqrDistToBox(box, c) > 1e-10f) continue;
    Vec3 n;
    float gap;
    insidePush(box, c, n, gap);
    if (gap > best) {
      best = gap;
      out.normal = n;
      // The core has to travel gap to reach the face, then r more for the round surface to clear
      // it.
      out.depth = gap + r;
      out.point = c + n * gap;
    }
  }
  return true;
}

// Boxes are apart if their projections on some axis are more than skin apart. The candidates are
// the three face axes of each box and the nine cross products of their edges; the axis of least
// overlap supplies normal and depth.
bool boxVsBox(const WorldShape& A, const WorldShape& B, float skin, ShapeContact& out) {
  Vec3 T = B.a - A.a;
  float best = std::numeric_limits<float>::max();
  Vec3 bestN{0, 1, 0};
  auto test = [&](Vec3 L, float bias) {
    float len = L.magnitude();
    if (len < 1e-5f) return true;  // parallel edges: the face axes cover it
    L = L / len;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += comp(A.half, i) * std::fabs(dot(A.axis[i], L));
      rb += comp(B.half, i) * std::fabs(dot(B.axis[i], L));
    }
    float dist = dot(T, L);
    // Two boxes with half extents of 1 and centres 1.8 apart along x overlap by 1 + 1 - 1.8 = 0.2
    // on that axis.
    float overlap = ra + rb - std::fabs(dist);
    if (overlap < -skin) return false;
    if (overlap + bias < best) {
      // The bias only affects which axis wins; the depth keeps the true overlap.
      best = overlap + bias;
      out.depth = overlap;
      bestN = dist > 0 ? -L : L;
    }
    return true;
  };
  for (int i = 0; i < 3; ++i)
    if (!test(A.axis[i], 0) || !test(B.axis[i], 0)) return false;
  // Edge axes win only when clearly shallower, so resting boxes push along faces.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!test(cross(A.axis[i], B.axis[j]), 1e-3f)) return false;
  out.normal = bestN;
  // An estimate, midway between each box's closest point to the other's centre.
  out.point = (closestOnBox(B, A.a) + closestOnBox(A, B.a)) * 0.5f;
  return true;
}

// The quadratic drops its leading factor because d has unit length. From 5 away, straight at a
// sphere of radius 1: b = -5, cc = 24, disc = 1, so t = 4. A start inside or on the surface, or a
// ray heading away, is a miss.
bool raySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t) {
  Vec3 m = o - c;
  float b = dot(m, d);
  float cc = dot(m, m) - r * r;
  if (cc <= 0 || b > 0) return false;
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

}  // namespace

Aabb WorldShape::bounds() const {
  switch (kind) {
    case Sphere: {
      Vec3 r{radius, radius, radius};
      return {a - r, a + r};
    }
    case Capsule: {
      Vec3 r{radius, radius, radius};
      return {vmin(a, b) - r, vmax(a, b) + r};
    }
    case Box:
    default: {
      Vec3 e;
      for (int i = 0; i < 3; ++i) {
        float h = comp(half, i);
        // Each half edge adds its absolute share to every world axis, so a unit-half box turned 45
        // degrees reaches about 1.41 on two of them.
        e += Vec3{std::fabs(axis[i].x), std::fabs(axis[i].y), std::fabs(axis[i].z)} * h;
      }
      return {a - e, a + e};
    }
  }
}

// Looks at b, half and the axes whatever the kind, so those must hold finite values even on a
// sphere.
bool WorldShape::isFinite() const {
  return a.isFinite() && b.isFinite() && half.isFinite() && std::isfinite(radius) && axis[0].isFinite() &&
         axis[1].isFinite() && axis[2].isFinite();
}

bool shapeContact(const WorldShape& A, const WorldShape& B, float skin, ShapeContact& out) {
  bool aBox = A.kind == WorldShape::Box, bBox = B.kind == WorldShape::Box;
  if (aBox && bBox) return boxVsBox(A, B, skin, out);
  if (bBox) {
    // A sphere has no second end here; passing its centre twice makes a segment of length 0.
    Vec3 b = A.kind == WorldShape::Capsule ? A.b : A.a;
    return roundVsBox(A.a, b, A.radius, B, skin, out);
  }
  if (aBox) {
    Vec3 b = B.kind == WorldShape::Capsule ? B.b : B.a;
    if (!roundVsBox(B.a, b, B.radius, A, skin, out)) return false;
    // roundVsBox points its normal from the box to the round shape, but here the box is A.
    out.normal = -out.normal;
    return true;
  }
  Vec3 a1 = A.a, a2 = A.kind == WorldShape::Capsule ? A.b : A.a;
  Vec3 b1 = B.a, b2 = B.kind == WorldShape::Capsule ? B.b : B.a;
  Vec3 ca, cb;
  closestSegSeg(a1, a2, b1, b2, ca, cb);
  float reach = A.radius + B.radius;
  float d2 = (ca - cb).sqrMagnitude();
  if (d2 > (reach + skin) * (reach + skin)) return false;
  float d = std::sqrt(d2);
  out.normal = d > 1e-6f ? (ca - cb) / d : Vec3::up();  // cores coincide: any way apart will do
  out.depth = reach - d;
  // Lies in the middle of the overlap: for two radii of 1 with centres 1.8 apart, the depth is 0.2
  // and the point is 0.9 from either centre.
  out.point = cb + out.normal * (B.radius - 0.5f * out.depth);
  return true;
}

// Returning false leaves tOut and normal untouched.
bool rayShape(const Vec3& o, const Vec3& d, float maxDistance, const WorldShape& s, float& tOut, Vec3& normal) {
  float t = 0;
  switch (s.kind) {
    case WorldShape::Sphere:
      if (!raySphere(o, d, s.a, s.radius, t) || t > maxDistance) return false;
      normal = ((o + d * t) - s.a).normalized();
      break;
    case WorldShape::Capsule: {
      Vec3 ca, cb;
      // The origin goes in as a zero-length segment to get its distance to the capsule's core.
      closestSegSeg(o, o, s.a, s.b, ca, cb);
      if ((ca - cb).sqrMagnitude() <= s.radius * s.radius) return false;  // starts inside
      float best = std::numeric_limits<float>::max();
      Vec3 bestN;
      float ts;
      if (raySphere(o, d, s.a, s.radius, ts) && ts < best) {
        best = ts;
        bestN = (o + d * ts - s.a).normalized();
      }
      if (raySphere(o, d, s.b, s.radius, ts) && ts < best) {
        best = ts;
        bestN = (o + d * ts - s.b).normalized();
      }
      Vec3 ab = s.b - s.a;
      float len = ab.magnitude();
      if (len > 1e-6f) {
        Vec3 u = ab / len;
        Vec3 m = o - s.a;
        // Removing the parts along the capsule's axis leaves a ray against a circle. A ray
        // parallel to the axis has qa near 0 and can only enter through an end sphere.
        Vec3 mp = m - u * dot(m, u), dp = d - u * dot(d, u);
        float qa = dot(dp, dp), qb = 2 * dot(mp, dp), qc = dot(mp, mp) - s.radius * s.radius;
        float disc = qb * qb - 4 * qa * qc;
        if (qa > 1e-10f && disc >= 0) {
          float tc = (-qb - std::sqrt(disc)) / (2 * qa);
          Vec3 p = o + d * tc;
          float h = dot(p - s.a, u);
          // The cylinder is infinite, so a hit beyond either end of the core is dropped and left
          // to the end spheres.
          if (tc >= 0 && h >= 0 && h <= len && tc < best) {
            best = tc;
            bestN = (p - (s.a + u * h)).normalized();
          }
        }
      }
      if (best > maxDistance) return false;
      t = best;
      normal = bestN;
      break;
    }
    case WorldShape::Box:
    default: {
      Vec3 lo = toLocal(s, o);
      float tEnter = -std::numeric_limits<float>::max(), tExit = std::numeric_limits<float>::max();
      int axis = -1;
      bool inside = true;
      for (int i = 0; i < 3; ++i) {
        float oi = comp(lo, i), di = dot(d, s.axis[i]), h = comp(s.half, i);
        // A start exactly on a face counts as outside, so a ray going in from there hits at
        // distance 0.
        if (std::fabs(oi) >= h) inside = false;
        if (std::fabs(di) < 1e-9f) {
          if (oi < -h || oi > h) return false;
          continue;
        }
        float t1 = (-h - oi) / di, t2 = (h - oi) / di;
        if (t1 > t2) std::swap(t1, t2);
        // The ray is in the box once it has passed the last entry plane, and that plane's axis
        // gives the normal. From x = -5 along +x at half extents of 1, it enters at 4, leaves at
        // 6, and the normal is -x.
        if (t1 > tEnter) {
          tEnter = t1;
          axis = i;
        }
        tExit = std::min(tExit, t2);
      }
      // Entering after leaving means the slabs are never shared; a negative entry puts the box
      // behind the origin.
      if (inside || axis < 0 || tEnter > tExit || tEnter < 0 || tEnter > maxDistance) return false;
      t = tEnter;
      normal = s.axis[axis] * (dot(d, s.axis[axis]) > 0 ? -1.0f : 1.0f);
      break;
    }
  }
  tOut = t;
  return true;
}

// Clips the ray to the box and returns the stretch t0 to t1, limited to 0..maxDistance. Unlike
// rayShape, a start inside counts, with t0 = 0.
bool rayAabb(const Vec3& o, const Vec3& d, const Aabb& box, float maxDistance, float& t0, float& t1) {
  t0 = 0;
  t1 = maxDistance;
  for (int i = 0; i < 3; ++i) {
    float oi = comp(o, i), di = comp(d, i), lo = comp(box.min, i), hi = comp(box.max, i);
    // Parallel to these two planes: the ray is between them all the way or not at all, and
    // dividing by di must be avoided.
    if (std::fabs(di) < 1e-12f) {
      if (oi < lo || oi > hi) return false;
      continue;
    }
    float a = (lo - oi) / di, b = (hi - oi) / di;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace kalkan
