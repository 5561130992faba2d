/*
 * Plays the animator state named by AnimationName on each listed object that still exists and has
 * an Animator, passing over the others.
 */
#include "encounters/PlayAnimationAllObjects.h"

#include "platform/anim/Animator.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

void PlayAnimationAllObjects::describe(Describer<PlayAnimationAllObjects>& d) {
  d.field("NPCs", &PlayAnimationAllObjects::NPCs)
      .field("AnimationName", &PlayAnimationAllObjects::AnimationName)
      .state("plays", &PlayAnimationAllObjects::plays_)
      .op("PlayAnimation", &PlayAnimationAllObjects::PlayAnimation);
}

void PlayAnimationAllObjects::PlayAnimation() {
  for (const auto& npc : NPCs)
    if (SceneObject* o = npc.tryGet())
      if (auto* a = o->component<Animator>()) a->play(AnimationName);
  // Counts calls, not characters, so it rises even when the list is empty.
  ++plays_;
  changed();
}

}  // namespace kalkan
