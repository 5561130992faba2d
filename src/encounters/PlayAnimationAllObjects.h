#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// Starts one animator state on a group of characters at once (a crowd that cheers).
// A state already playing on one of them continues from where it is.
class PlayAnimationAllObjects : public Component {
 public:
  static void describe(Describer<PlayAnimationAllObjects>& d);
  void PlayAnimation();

  std::vector<Ref<SceneObject>> NPCs;
  std::string AnimationName;
  int plays() const { return plays_; }

 private:
  int plays_ = 0;
};

}  // namespace kalkan
