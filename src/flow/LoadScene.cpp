/*
 * Puts the lock picture on levels whose flag is unset and turns the names sent by buttons into
 * loads through the overlay. The grid and ChangeToScene test the same saved flag, so what looks
 * locked is also refused.
 */
#include "flow/LoadScene.h"

#include "flow/LoadingScreen.h"
#include "flow/Progress.h"
#include "platform/scene/Engine.h"
#include "platform/load/SceneLoader.h"
#include "platform/services/Services.h"

namespace kalkan {

void LoadScene::onStart() {
  engine().clock().setTimeScale(1.0f);
  if (!UseLevelSystem) return;
  Prefs& prefs = engine().prefs();
  // A grid shorter than 62 images is marked up to its last image.
  for (int n = 2; n <= kLevels && n - 1 < static_cast<int>(Leveller.size()); ++n) {
    // Level n sits at index n - 1, so level 2 is the first image checked; level 1 is never locked.
    if (isFlagSet(prefs, levelKey(n))) continue;
    if (Image* img = Leveller[static_cast<std::size_t>(n - 1)].get()) img->setSprite(kilittexture);
  }
}

std::vector<std::string> LoadScene::routedScenes() {
  std::vector<std::string> names = {"Menu", "Tournament"};
  for (int n = 1; n <= kLevels; ++n) names.push_back(levelKey(n));
  return names;
}

void LoadScene::ChangeToScene(std::string sceneName) {
  Engine& e = engine();
  e.module<Services>().ads().hideBanner();
  if (sceneName == "Restart") {
    LoadingScreen::LoadScene(e, e.module<SceneLoader>().activeSceneName());
    return;
  }
  if (sceneName == "Menu" || sceneName == "Tournament" || levelNumber(sceneName) == 1) {
    LoadingScreen::LoadScene(e, sceneName);
    return;
  }
  // Other names give 0 and are ignored without a log line, as is "Level63".
  int n = levelNumber(sceneName);
  if (n >= 2 && n <= kLevels) {
    if (isFlagSet(e.prefs(), sceneName))
      LoadingScreen::LoadScene(e, sceneName);
    else
      e.log().info("LevelKilitli!");
  }
}

}  // namespace kalkan
