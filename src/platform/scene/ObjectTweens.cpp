/*
 * Moves, turns and hops scene objects over time by giving the tween engine pairs of begin and
 * apply functions. Each public call prepares a TweenTrack and goes through startOn, which checks
 * the object and the end value, stores both in the track and starts it. The begin function reads
 * the object's pose into t.from; the apply function mixes from there towards t.to and writes the
 * result back to the object. What differs between two tweens lives in the track, so the kinds are
 * shared constants.
 */
#include "platform/scene/ObjectTweens.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

namespace {
// The target is untyped; the cast holds because startOn fills it from a SceneObject.
SceneObject& objectOf(TweenTrack& t) { return *static_cast<SceneObject*>(t.target); }
Vec3 rounded(const Vec3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

void beginMove(TweenTrack& t) { t.from = t.local ? objectOf(t).localPosition() : objectOf(t).position(); }
void applyMove(TweenTrack& t, float e) {
  Vec3 p = tweenMix(t.from, t.to, e);
  if (t.snap) p = rounded(p);
  if (t.local) objectOf(t).setLocalPosition(p);
  else objectOf(t).setPosition(p);
}

// Rewrites the target as the start plus the signed shortest difference on each axis, so a plain
// mix turns the short way: from 350 to 10 degrees becomes 350 to 370.
void beginRotate(TweenTrack& t) {
  t.from = t.local ? objectOf(t).localEulerAngles() : objectOf(t).eulerAngles();
  t.to = t.from + Vec3{deltaAngle(t.from.x, t.to.x), deltaAngle(t.from.y, t.to.y), deltaAngle(t.from.z, t.to.z)};
}
void applyRotate(TweenTrack& t, float e) {
  Vec3 r = tweenMix(t.from, t.to, e);
  if (t.local) objectOf(t).setLocalEulerAngles(r);
  else objectOf(t).setEulerAngles(r);
}

void applyJump(TweenTrack& t, float e) {
  Vec3 p = tweenMix(t.from, t.to, e);
  // One parabola per hop over the straight line, peaking at `power` mid-hop.
  float hop = e >= 1.0f ? 0.0f : e * static_cast<float>(t.jumps);
  // Keeps the progress within the current hop. With 2 jumps, e = 0.25 gives hop 0.5 and a lift of
  // power * 4 * 0.5 * 0.5 = power; e = 0.5 gives hop 0, back on the line.
  hop -= std::floor(hop);
  p.y += t.power * 4.0f * hop * (1.0f - hop);
  // Rounding comes after the lift, so the hop height snaps to whole units as well.
  if (t.snap) p = rounded(p);
  objectOf(t).setPosition(p);
}

constexpr TweenKind kMove{beginMove, applyMove};
constexpr TweenKind kRotate{beginRotate, applyRotate};
// applyJump writes world positions, so a jump track must leave `local` off, or beginMove would
// read its start in the parent's space.
constexpr TweenKind kJump{beginMove, applyJump};

TweenRef startOn(Tweens& tweens, const TweenKind& kind, const Ref<SceneObject>& object, const Vec3& end,
                 float duration, const char* what, TweenTrack track = {}) {
  if (!object || !end.isFinite()) {
    tweens.log().warning(std::string("tween: ") + what);
    return {};
  }
  track.target = object.tryGet();
  track.to = end;
  return tweens.start(kind, *object.tryGet(), track, duration);
}
}  // namespace

TweenRef tweenMove(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& end, float duration) {
  return startOn(tweens, kMove, object, end, duration, "move of a missing object (or to a bad point) skipped");
}

TweenRef tweenMoveLocal(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& end, float duration) {
  TweenTrack t;
  t.local = true;
  return startOn(tweens, kMove, object, end, duration, "move of a missing object (or to a bad point) skipped", t);
}

TweenRef tweenRotate(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& eulerEnd, float duration) {
  return startOn(tweens, kRotate, object, eulerEnd, duration, "rotate of a missing object (or to bad angles) skipped");
}

TweenRef tweenRotateLocal(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& eulerEnd, float duration) {
  TweenTrack t;
  t.local = true;
  return startOn(tweens, kRotate, object, eulerEnd, duration, "rotate of a missing object (or to bad angles) skipped",
                 t);
}

TweenRef tweenJump(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& end, float power, int jumps,
                   float duration) {
  TweenTrack t;
  t.power = finiteOr(power);
  // A zero or negative count still gives one hop.
  t.jumps = std::max(1, jumps);
  return startOn(tweens, kJump, object, end, duration, "jump of a missing object (or to a bad point) skipped", t);
}

}  // namespace kalkan
