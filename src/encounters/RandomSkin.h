#pragma once
#include <vector>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class SkinnedMeshRenderer;

// Gives a character a random look once, when it is created (before anything starts):
// a costume material, a face (entry 0 is the default one), one of the shields, and a
// helmet material, the helmet then shown one time in two. Each draw is a uniform index,
// in that order; empty lists and a missing helmet are skipped.
class RandomSkin : public Component {
 public:
  static constexpr int kHelmetDraws = 50;
  static constexpr int kHelmetShownFrom = 25;

  static void describe(Describer<RandomSkin>& d);
  void onCreate() override;

  std::vector<Ref<SceneObject>> faces;
  std::vector<Ref<SceneObject>> shields;
  std::vector<Material> skins;
  std::vector<Material> helmetSkins;
  bool helmetandskinsameuv = false;
  Ref<SkinnedMeshRenderer> costume;
  Ref<SceneObject> helmet;
};

}  // namespace kalkan
