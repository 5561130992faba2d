#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Registry.h"

namespace kalkan {

void registerAnimTypes(TypeRegistry& r) {
  r.add<Animation>("Animation");
  r.add<Animator>("Animator");
}

}  // namespace kalkan
