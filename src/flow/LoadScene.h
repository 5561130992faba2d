#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Image.h"

namespace kalkan {

// Routes the scene changes buttons ask for by name, through the loading overlay, and
// marks locked levels on the level grid.
class LoadScene : public Component {
 public:
  static constexpr int kLevels = 62;

  bool UseLevelSystem = false;
  Picture kilittexture;
  std::vector<Ref<Image>> Leveller;  // entry i is the image of level i + 1

  static void describe(Describer<LoadScene>& d) {
    d.field("UseLevelSystem", &LoadScene::UseLevelSystem)
        .field("kilittexture", &LoadScene::kilittexture)
        .field("Leveller", &LoadScene::Leveller)
        .op("ChangeToScene", &LoadScene::ChangeToScene)
        .sceneArgument({"Restart"});
  }
  // Every scene ChangeToScene can route to (besides "Restart", the active one).
  static std::vector<std::string> routedScenes();

  void onStart() override;
  void ChangeToScene(std::string sceneName);
};

}  // namespace kalkan
