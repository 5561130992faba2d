#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class BoxShape;
class HealthController;

// The kit's striking box: while the box collider on this object is switched on, a
// living health component tagged targetTag that enters it takes `damage` as a blow
// from this object (once per entry; with repeatEvery > 0, again every that many
// seconds while it stays inside and the box stays on). Contacts of the object's other
// colliders are ignored: only what overlaps the box itself counts.
class HitBox : public Component {
 public:
  static void describe(Describer<HitBox>& d);

  void onCreate() override;
  void onZoneEnter(Collider& other) override;
  void onZoneStay(Collider& other) override;

  int hits() const { return hits_; }
  int kills() const { return kills_; }

  float damage = 10.0f;
  std::string targetTag = "Enemy";
  float repeatEvery = 0.0f;
  // Raised with the object struck, after the blow.
  EventOf<SceneObject*> onHit;

 private:
  HealthController* victim(Collider& other) const;
  void strike(HealthController& h);

  Ref<BoxShape> box_;
  struct Recent {
    Ref<HealthController> who;
    double at;
  };
  std::vector<Recent> recent_;
  int hits_ = 0;
  int kills_ = 0;
};

}  // namespace kalkan
