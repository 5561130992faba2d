/*
 * Swaps the engine's scene in two steps: a request validates the scene and parks its spec in
 * pending_, and the SceneChange stage later tears down the old objects and builds the new ones.
 * Background loads wait in loads_, advance in the Loads stage and hand their spec to the same
 * pending_ slot. Since there is one slot, a later direct request replaces an earlier one that has
 * not been applied yet.
 */
#include "platform/load/SceneLoader.h"

#include <algorithm>

#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneBuilder.h"

namespace kalkan {

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {
  // Both hooks capture this, so the loader must stay in place for as long as the engine runs its
  // stages.
  engine.onFrame(FrameStage::SceneChange, [this] { applyPending(); });
  engine.onFrame(FrameStage::Loads, [this] { progressLoads(engine_.clock().realStep()); });
}

std::shared_ptr<const SceneSpec> SceneLoader::validated(std::string_view name) {
  if (!engine_.content().hasScene(name)) {
    engine_.log().error("Scene \"" + std::string(name) + "\" is not in the content's list of scenes; not loaded");
    return nullptr;
  }
  LoadReport report;
  auto spec = engine_.content().loadScene(name, report);
  if (!spec) {
    engine_.log().error("Scene \"" + std::string(name) + "\" has problems; not loaded:\n" + report.str());
    return nullptr;
  }
  return spec;
}

bool SceneLoader::loadScene(std::string_view name) {
  auto spec = validated(name);
  if (!spec) return false;
  replacePending(std::move(spec));
  // True means the change is queued; activeSceneName() still gives the old scene until
  // applyPending runs.
  return true;
}

void SceneLoader::replacePending(std::shared_ptr<const SceneSpec> spec) {
  // A background load that was about to activate is overtaken: it never will, and
  // whoever waits on it sees it dropped rather than waiting for ever.
  if (pendingBackground_) pendingBackground_->cancelled_ = true;
  pendingBackground_.reset();
  pending_ = std::move(spec);
}

std::shared_ptr<BackgroundLoad> SceneLoader::loadInBackground(std::string_view name) {
  // The scene is read and validated here, during the call; only the activation is spread over
  // later frames.
  auto spec = validated(name);
  if (!spec) return nullptr;
  auto load = std::make_shared<BackgroundLoad>();
  load->name_ = std::string(name);
  load->spec_ = std::move(spec);
  loads_.push_back(load);
  return load;
}

void SceneLoader::loadSpec(std::shared_ptr<const SceneSpec> spec) { replacePending(std::move(spec)); }

Template SceneLoader::resource(std::string_view name) {
  LoadReport report;
  Template t = engine_.content().loadResource(name, report);
  if (t.empty()) engine_.log().error("Resource \"" + std::string(name) + "\" not loaded: " + report.str());
  return t;
}

void SceneLoader::applyPending() {
  if (!pending_) return;
  // Both slots are emptied before anything is built, because hooks run during the build may ask
  // for another scene, and that request must survive for the next pass. The local pointer also
  // keeps the specs alive while the build uses raw pointers into them.
  auto spec = std::move(pending_);
  auto async = std::move(pendingBackground_);
  pending_.reset();
  pendingBackground_.reset();
  if (async && async->cancelled_) return;  // dropped after it was queued to activate
  engine_.destroySceneObjects();
  engine_.types().runResetHooks();
  // Set before the build, so the new objects' hooks already see the new scene's name.
  active_ = spec->name;
  std::vector<const ObjectSpec*> roots;
  for (const auto& o : spec->objects) roots.push_back(&o);
  SceneBuilder::build(engine_, roots, nullptr, spec->file);
  if (async) async->done_ = true;
  engine_.signals().raise(SceneActivated{});
}

void SceneLoader::progressLoads(float unscaledDt) {
  float total = engine_.options().backgroundLoadSeconds;
  bool first = true;  // loads activate in the order they were asked for
  for (auto& l : loads_) {
    if (l->cancelled_ || l->done_) continue;
    l->elapsed_ += unscaledDt;
    // With 2 seconds configured and steps of 0.5, progress_ goes 0.25, 0.5, 0.75, 1; a total of
    // zero or less finishes on the first step.
    l->progress_ = total > 0 ? std::min(1.0f, l->elapsed_ / total) : 1.0f;
    if (l->progress_ >= 1.0f) l->loaded_ = true;
    // Only the oldest live load may activate, so one that is held keeps those behind it waiting,
    // though they go on loading. A change already pending is not displaced.
    if (first && l->loaded_ && !l->holdActivation && !pending_) {
      pending_ = l->spec_;
      pendingBackground_ = l;
    }
    first = false;
  }
  // A queued load leaves the list too, as pendingBackground_ now keeps it for applyPending.
  std::erase_if(loads_, [&](const std::shared_ptr<BackgroundLoad>& l) {
    return l->cancelled_ || l->done_ || l == pendingBackground_;
  });
}

}  // namespace kalkan
