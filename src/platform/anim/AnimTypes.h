#pragma once

#include "platform/scene/StageList.h"

namespace kalkan {
class TypeRegistry;
// The animators and clip players of one engine, advanced in the animation frame stage.
struct AnimationStage {
  StageList members;
};
// ClipPlayer (the clip player) and Animator.
void registerAnimTypes(TypeRegistry& r);
}  // namespace kalkan
