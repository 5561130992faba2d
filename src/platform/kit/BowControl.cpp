/*
 * Looks up the bow's animator on creation, but only when none was set, so a chosen one stays.
 */
#include "platform/kit/BowControl.h"

#include "platform/anim/Animator.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

void BowControl::describe(Describer<BowControl>& d) { d.field("animator", &BowControl::animator); }

void BowControl::onCreate() {
  if (!animator) animator = object().findBelow<Animator>(true);
}

}  // namespace kalkan
