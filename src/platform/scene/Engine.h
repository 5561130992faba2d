#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/Module.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TagIndex.h"
#include "platform/time/Clock.h"
#include "platform/time/Routine.h"
#include "platform/time/Scheduler.h"
#include "platform/tween/Tweens.h"

namespace kalkan {

class TypeRegistry;
class Content;
class SceneManager;
// Modules of the layers above, installed by their registration (named here only so
// their accessors read plainly).
class Physics;
class Input;
class Screen;
class Services;
class SaveStore;
class Prefs;
class ProtectedPrefs;
struct ObjectSpec;

struct EngineOptions {
  std::uint64_t seed = 1;
  float frameStep = 1.0f / 60.0f;
  // Simulated length of a background scene load in headless runs (unscaled seconds).
  float backgroundLoadSeconds = 0.5f;
  bool echoLog = true;
  // Where the saved progress lives; empty keeps it in memory (unless a store is given).
  std::filesystem::path saveDir;
  // Live objects at most: copies that would pass it are refused (one log line says so), so a
  // template that copies itself cannot eat the machine. Far above any level.
  std::size_t maxObjects = 200000;
};

// One frame, in this order. The engine runs its own stages; the layers above add theirs
// (physics, agents, animation, input) through onFrame when their modules are made.
enum class FrameStage : std::uint8_t {
  SceneChange,  // a pending scene change is applied; then onStart of what has not started
  Physics,      // fixed physics steps owed by the scaled time, contacts dispatched
  Update,       // onUpdate of every active, enabled component
  Agents,       // the navigation crowd steps: agents take the requests made so far and move
  Animation,    // animators and clip players advance
  Scheduled,    // scheduled calls that are due, in due-time order
  Routines,     // routines whose waits have run out
  Tweens,       // tweens advance; completions run
  LateUpdate,   // onLateUpdate
  Destruction,  // deferred destruction
  Loads,        // background scene loads progress (unscaled time)
  EndOfFrame,   // input forgets this frame's presses
  Count
};

// One running game: the objects of the loaded scene and of survivors, the clock and
// everything driven by it, and the services. Owns what it creates; nothing in here is
// reached through a global.
class Engine {
 public:
  Engine(const TypeRegistry& types, std::shared_ptr<const Content> content, SaveStore* store = nullptr,
         EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineOptions& options() const { return options_; }
  const TypeRegistry& types() const { return types_; }
  const Content& content() const { return *content_; }
  Log& log() { return log_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }
  RoutineRunner& routines() { return routines_; }
  SceneManager& scenes() { return *scenes_; }
  Tweens& tweens() { return tweens_; }
  Physics& physics() { return module<Physics>(); }
  Input& input() { return module<Input>(); }
  Screen& screen() { return module<Screen>(); }
  Services& services() { return module<Services>(); }
  // The saved progress; an in-memory store when none was given.
  SaveStore& store() { return *store_; }
  Prefs& prefs();
  ProtectedPrefs& protectedPrefs();

  // A module installed by the type registry (physics, input, ...). Asking for one the
  // registry did not install is a programming error and stops the program.
  template <class T>
  T& module() {
    const std::size_t id = moduleId<T>();
    if (id >= modules_.size() || !modules_[id]) missingModule();
    return *static_cast<T*>(modules_[id].get());
  }
  // A per-engine module of the engine's own folders (the navigation world, the kit's item
  // list), made on first use as T(Engine&) unless installed already. Modules are kept
  // until the engine goes, after its objects.
  template <class T>
  std::shared_ptr<T> extension() {
    const std::size_t id = moduleId<T>();
    if (id >= modules_.size() || !modules_[id]) install(id, std::make_shared<T>(*this));
    return std::static_pointer_cast<T>(modules_[id]);
  }
  // Adds a step to a stage of every frame, after the steps already there.
  void onFrame(FrameStage stage, std::function<void()> run) {
    stages_[static_cast<std::size_t>(stage)].push_back(std::move(run));
  }

  // Objects. Creation and copies run onCreate/onEnable inside the call.
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  SceneObject* spawn(const Template& t, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  SceneObject* spawn(const Template& t) { return spawn(t, Vec3{}, Quat{}); }
  // Destroyed at the end of this frame, or once `delay` seconds of scaled time pass.
  void destroy(SceneObject* object, float delay = 0.0f);
  void destroy(Component* component);
  void keepAcrossLoads(SceneObject* object);

  // Searches. "Active" means active in the hierarchy; order is creation order.
  template <class T>
  T* findFirst(bool includeInactive = false) const {
    // Components look for the one of a kind when they start: a burst of copies starting in
    // one frame reads the world once, not once each (which grows with the square of them).
    FirstFound& seen = firstFound_[{std::type_index(typeid(T)), includeInactive}];
    if (seen.version == worldVersion_) return static_cast<T*>(seen.found);
    T* found = nullptr;
    for (auto& o : objects_)
      if (isLive(o.get()) && (includeInactive || o->activeInHierarchy_))
        if ((found = o->getComponent<T>()) != nullptr) break;
    seen = {worldVersion_, found};
    return found;
  }
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    // Read again only when the world changed: watchers asking every frame cost nothing while
    // a full world stands still.
    FoundAll& seen = foundAll_[{std::type_index(typeid(T)), includeInactive}];
    std::vector<T*> out;
    if (seen.version == worldVersion_) {
      out.reserve(seen.found.size());
      for (void* c : seen.found) out.push_back(static_cast<T*>(c));
      return out;
    }
    for (auto& o : objects_)
      if (isLive(o.get()) && (includeInactive || o->activeInHierarchy_))
        for (auto* c : o->getComponents<T>()) out.push_back(c);
    seen.version = worldVersion_;
    seen.found.assign(out.begin(), out.end());
    return out;
  }
  // Live: built, and no destroy asked (objects seen by searches and lookups).
  static bool isLive(const SceneObject* o) { return o && o->built_ && !o->destroyPending_; }
  // A live component: on a live object, and neither destroyed nor asked to be.
  static bool isLive(const Component* c) {
    return c && !c->destroying_ && !c->retiring() && isLive(c->object_);
  }

  // An active object by name, or by path ("HUD/Bar") from a root.
  SceneObject* findActive(std::string_view nameOrPath) const;
  // Any object (active or not) by path from a root.
  SceneObject* findAny(std::string_view path) const;
  std::vector<SceneObject*> findWithTag(std::string_view tag) const;
  SceneObject* findWithTagFirst(std::string_view tag) const;
  // The nearest active object with the tag (by distance; ties: the first findWithTag would
  // list), or null when none is within maxDistance. Backed by a grid of the tag's objects,
  // so it costs the objects near the point, not every object of the world.
  SceneObject* findNearestWithTag(std::string_view tag, const Vec3& point,
                                  float maxDistance = std::numeric_limits<float>::infinity());
  std::vector<SceneObject*> roots() const;
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

  // Frames.
  void step() { step(options_.frameStep); }
  void step(float unscaledDt);
  void runFor(float seconds);
  std::uint64_t frame() const { return clock_.frameCount(); }

 private:
  // Plumbing of the loader, the builder, objects and components.
  friend class SceneManager;
  friend class SceneBuilder;
  friend class SceneObject;
  friend class Component;
  void destroySceneObjects();  // every object not marked to survive, at once
  void finishFrameDestruction();
  void refresh(Component& c);
  void refreshTree(SceneObject& o);
  Component* attach(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type);
  void disable(Component& c);
  void retire(Component& c);

  void runStarts();
  void destroyNow(SceneObject* o);
  // A destroy without delay was asked: the subtree's timed calls and steps stop now.
  void markRetiring(SceneObject& o);
  // Destroys every root (but survivors when asked) and what their hooks leave behind.
  void destroyRoots(bool keepSurvivors);
  void destroyComponentNow(Component* c);
  void addToUpdateLists(Component& c);
  void removeFromUpdateLists(Component& c);
  void compactUpdateLists();
  void adopt(std::unique_ptr<SceneObject> o);
  void compactObjects();
  void install(std::size_t id, std::shared_ptr<void> module);
  [[noreturn]] static void missingModule();

  const TypeRegistry& types_;
  std::shared_ptr<const Content> content_;
  // By module id; freed in reverse order of making once the objects are gone.
  std::vector<std::shared_ptr<void>> modules_;
  std::vector<std::size_t> moduleOrder_;
  std::vector<std::function<void()>> stages_[static_cast<std::size_t>(FrameStage::Count)];
  EngineOptions options_;
  Log log_;
  Clock clock_;
  Random random_;
  Scheduler scheduler_;
  RoutineRunner routines_;
  std::unique_ptr<SaveStore> ownedStore_;
  SaveStore* store_ = nullptr;
  Tweens tweens_{clock_, log_};
  std::unique_ptr<SceneManager> scenes_;

  TagIndex tags_;  // outlives the objects, which leave it as they go
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::size_t liveObjects_ = 0;
  // Moves on whenever what findFirst could see changes: objects made, built, activated or
  // deactivated, destroyed; components added or retired.
  std::uint64_t worldVersion_ = 1;
  void worldChanged() { ++worldVersion_; }
  struct FirstFound {
    std::uint64_t version = 0;
    void* found = nullptr;
  };
  mutable std::map<std::pair<std::type_index, bool>, FirstFound> firstFound_;
  struct FoundAll {
    std::uint64_t version = 0;
    std::vector<void*> found;
  };
  mutable std::map<std::pair<std::type_index, bool>, FoundAll> foundAll_;
  bool copiesRefused_ = false;  // said once per stretch of refusals
  std::uint64_t nextCreation_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  bool updateHoles_ = false;
  std::uint64_t listEpoch_ = 1;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  struct DelayedDestroy {
    double due;
    Ref<SceneObject> object;
  };
  std::vector<DelayedDestroy> delayedDestroy_;
};

template <class T>
T* SceneObject::addComponent() {
  return static_cast<T*>(addComponentOfType(typeid(T)));
}

}  // namespace kalkan
