#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The menus that end a level stop the game; their buttons call GameOver to restore the
// game speed before they load a scene.
class Over : public Component {
 public:
  static void describe(Describer<Over>& d) {
    d.field("OverMenu", &Over::OverMenu).op("GameOver", &Over::GameOver);
  }

  void GameOver();

  Ref<SceneObject> OverMenu;  // kept for the scene data; nothing reads it
};

}  // namespace kalkan
