/*
 * Registers ClipPlayer and Animator, plus the module whose member list the engine runs in the
 * Animate frame stage, which is how joined animators get advanced.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/ClipPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void registerAnimTypes(TypeRegistry& r) {
  r.addModule<AnimationStage>([](Engine& e) {
    auto stage = std::make_shared<AnimationStage>();
    e.onFrame(FrameStage::Animate, [s = stage.get()] { s->members.run(); });
    return stage;
  });
  r.add<ClipPlayer>("ClipPlayer");
  r.add<Animator>("Animator");
}

}  // namespace kalkan
