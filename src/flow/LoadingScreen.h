#pragma once
#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace kalkan {

// The overlay every routed scene change goes through. One instance per run, copied
// from the built-in resource "LoadingScreen" and kept across scene loads: it fades in
// over the current scene while the next one loads, lets the new scene take over once
// its bar is full, then fades out, holding the game still while the device is offline.
class LoadingScreen : public Component {
 public:
  static Ref<LoadingScreen> instance;

  Ref<Image> bar;
  Ref<Image> panel;
  Picture bg1, bg2, bg3;
  Ref<Image> horse;
  Ref<Text> text;
  float animationSpeed = 1.25f;
  Ref<SceneObject> NotConnected;
  Ref<Image> logo;
  Ref<Image> loadbar;
  Ref<Image> loadbarin;

  static void describe(Describer<LoadingScreen>& d) {
    d.field("bar", &LoadingScreen::bar, kRequired)
        .field("panel", &LoadingScreen::panel, kRequired)
        .field("bg1", &LoadingScreen::bg1)
        .field("bg2", &LoadingScreen::bg2)
        .field("bg3", &LoadingScreen::bg3)
        .field("horse", &LoadingScreen::horse, kRequired)
        .field("text", &LoadingScreen::text, kRequired)
        .field("animationSpeed", &LoadingScreen::animationSpeed)
        .field("NotConnected", &LoadingScreen::NotConnected, kRequired)
        .field("logo", &LoadingScreen::logo, kRequired)
        .field("loadbar", &LoadingScreen::loadbar, kRequired)
        .field("loadbarin", &LoadingScreen::loadbarin, kRequired)
        .state("LoadBar", &LoadingScreen::LoadBar)
        .op("ConnectionTest", &LoadingScreen::ConnectionTest);
  }

  // The one entry point of a routed scene change.
  static void LoadScene(Engine& engine, const std::string& sceneName);
  void ConnectionTest();

  void onCreate() override;
  void onActivate() override;
  void onUpdate() override;
  void onDestroy() override;

  float LoadBar = 0;
  const std::shared_ptr<BackgroundLoad>& loadingProcess() const { return loadingProcess_; }

 private:
  bool loadDone() const;
  std::shared_ptr<BackgroundLoad> loadingProcess_;
};

}  // namespace kalkan
