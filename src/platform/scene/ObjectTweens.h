#pragma once
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tweens.h"

namespace kalkan {

class SceneObject;

// Tweens of an object's transform. Each dies with its object; a missing object (or a
// non-finite end) is skipped with a warning and gives a dead handle.
TweenRef tweenMove(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& end, float duration);
TweenRef tweenMoveLocal(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& end, float duration);
// To Euler angles (degrees), each axis the shortest way round.
TweenRef tweenRotate(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& eulerEnd, float duration);
TweenRef tweenRotateLocal(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& eulerEnd, float duration);
// The straight move to `end` with `jumps` parabolic hops of height `power` on top.
TweenRef tweenJump(Tweens& tweens, const Ref<SceneObject>& object, const Vec3& end, float power, int jumps,
                   float duration);

}  // namespace kalkan
