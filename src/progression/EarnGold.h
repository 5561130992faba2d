#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The one-time gold box: shown at every start until GoldEarned has marked it taken.
// The box's own button gives the gold.
class EarnGold : public Component {
 public:
  static constexpr SavedKey kKey{"10GoldEarned"};

  static void describe(Describer<EarnGold>& d) {
    d.saves(kKey).field("GoldBox", &EarnGold::GoldBox).op("GoldEarned", &EarnGold::GoldEarned);
  }

  void onStart() override;
  void GoldEarned();

  Ref<SceneObject> GoldBox;
};

}  // namespace kalkan
