#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/reflect/Assets.h"
#include "platform/load/SceneFile.h"

namespace kalkan {

class Engine;

// A scene loading in the background. It is read to the end (progress 0.9) in the
// engine's simulated load time, then waits while its activation is held; isDone turns
// true when the new scene has replaced the old one.
class BackgroundLoad {
 public:
  const std::string& sceneName() const { return name_; }
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : loaded_ ? 0.9f : 0.9f * progress_; }
  // While held, a read load waits at 0.9 instead of replacing the scene.
  bool holdActivation = false;
  void allowActivation() { holdActivation = false; }
  // Drops the load; it never activates.
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

 private:
  friend class SceneLoader;
  std::string name_;
  std::shared_ptr<const SceneSpec> spec_;
  float elapsed_ = 0;
  float progress_ = 0;
  bool loaded_ = false;
  bool done_ = false;
  bool cancelled_ = false;
};

class SceneLoader {
 public:
  // Made on first use as the engine's module; applies changes and advances loads in its
  // frame stages.
  explicit SceneLoader(Engine& engine);

  const std::string& activeSceneName() const { return active_; }
  // Scene names are checked against the content's list; an unknown or faulty scene
  // is refused with a log line and the current scene stays.
  bool loadScene(std::string_view name);
  std::shared_ptr<BackgroundLoad> loadInBackground(std::string_view name);
  // A scene given as data (scenarios, tests), under a name of its own.
  void loadSpec(std::shared_ptr<const SceneSpec> spec);
  // Built-in resources ("LoadingScreen"), by name.
  Template resource(std::string_view name);
  bool changePending() const { return static_cast<bool>(pending_); }

  // Frame hooks: a pending change is applied at the start of a frame; background loads
  // advance at the end of one, on the unscaled clock.
  void applyPending();
  void progressLoads(float unscaledDt);

 private:
  std::shared_ptr<const SceneSpec> validated(std::string_view name);
  void replacePending(std::shared_ptr<const SceneSpec> spec);

  Engine& engine_;
  std::string active_;
  std::shared_ptr<const SceneSpec> pending_;
  std::shared_ptr<BackgroundLoad> pendingBackground_;  // activates with pending_
  std::vector<std::shared_ptr<BackgroundLoad>> loads_;
};

}  // namespace kalkan
