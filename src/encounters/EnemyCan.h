#pragma once
#include "encounters/DusmanaBak.h"
#include "platform/kit/HealthController.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Image.h"

namespace kalkan {

// The on-screen health bar of the locked foe. Every 0.25 s (the first after 1 s) it
// shows the bar root while the hero's lock sees a foe, and scales the fill to the foe's
// health fraction (never below 0). The show/hide step uses the foe of the previous
// tick, so a new lock shows the bar one tick later. It looks for the hero's DusmanaBak
// at start and again 0.1 s later; without one it keeps the bar hidden.
class EnemyCan : public Component {
 public:
  static void describe(Describer<EnemyCan>& d);

  void onStart() override;
  void EnemyHeal();

  Ref<Image> canbar;
  float healthPercentage = 0;
  Ref<SceneObject> Enemmi;

 private:
  void Takip();

  Ref<HealthController> target;
  Ref<DusmanaBak> player;
  bool warnedNoLock_ = false;
};

}  // namespace kalkan
