#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class RigidBody;

// A breakable object: when it starts (and whenever Break is called) the intact model's
// renderer is hidden, its navigation cut stops blocking, and every piece gets one push of `explosionAmount` along its own
// up axis, or against it when `up` is set. Destoy removes the intact model and the
// pieces' holder.
class Fracture : public Component {
 public:
  static void describe(Describer<Fracture>& d);
  void onStart() override { Break(); }
  void Break();
  void Destoy();

  std::vector<Ref<RigidBody>> cellObjects;
  int explosionAmount = 0;
  bool up = false;
  Ref<SceneObject> mainObject;

  int breaks() const { return breaks_; }

 private:
  int breaks_ = 0;
};

}  // namespace kalkan
