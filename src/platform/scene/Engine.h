#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Module.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Signals.h"
#include "platform/scene/TagIndex.h"
#include "platform/scene/TypeIndex.h"
#include "platform/time/Clock.h"
#include "platform/time/Routine.h"
#include "platform/time/Scheduler.h"
#include "platform/tween/Tweens.h"

namespace kalkan {

class TypeRegistry;
class Content;
class SceneLoader;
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
  SceneChange,  // a pending scene change is applied (by the scene loader)
  Starts,       // onStart of what has not started
  Physics,      // fixed physics steps owed by the scaled time, contacts dispatched
  Update,       // onUpdate of every active, enabled component
  Agents,       // the navigation crowd steps: agents take the requests made so far and move
  Animate,      // animators and clip players advance
  Scheduled,    // scheduled calls that are due, in due-time order
  Routines,     // routines whose waits have run out
  Tweens,       // tweens advance; completions run
  AfterUpdate,  // onAfterUpdate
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
  // `content` must be given (Content::empty for none).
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
  Tweens& tweens() { return tweens_; }
  // What happened, for watchers (the engine raises Started, ActivityChanged, ObjectGone).
  Signals& signals() { return signals_; }
  // The saved progress; an in-memory store when none was given.
  SaveStore& store() { return *store_; }
  Prefs& prefs();
  ProtectedPrefs& protectedPrefs();

  // The one way to reach what the layers above add to an engine (physics, input, the
  // screen, the scene loader, the navigation world, ...): a module the type registry installs
  // is made when the engine starts, in registration order; any other is made on first use as
  // T(Engine&). Asking for one that is neither is a programming error and stops the program.
  // Modules are kept until the engine goes, after its objects.
  template <class T>
  T& module() {
    const std::size_t id = moduleId<T>();
    if (id >= modules_.size() || !modules_[id]) {
      if constexpr (std::is_constructible_v<T, Engine&>) install(id, std::make_shared<T>(*this));
      else missingModule();
    }
    return *static_cast<T*>(modules_[id].get());
  }
  // Adds a step to a stage of every frame, after the steps already there.
  void onFrame(FrameStage stage, std::function<void()> run) {
    stages_[static_cast<std::size_t>(stage)].push_back(std::move(run));
  }

  // Objects. Creation and copies run onCreate/onActivate inside the call.
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  // A copy of a template; built by the loading layer's SceneBuilder (load/SceneBuilder.cpp),
  // where object trees are read and built.
  SceneObject* spawn(const Template& t, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  SceneObject* spawn(const Template& t) { return spawn(t, Vec3{}, Quat{}); }
  // Destroyed at the end of this frame, or once `delay` seconds of scaled time pass.
  void destroy(SceneObject* object, float delay = 0.0f);
  void destroy(Component* component);
  void keepAcrossLoads(SceneObject* object);

  // Searches. "Active" means active in the hierarchy; order is creation order (of the
  // objects, then of the components on each). They read a per-type list the engine keeps
  // as components come and go, so they cost what they find.
  template <class T>
  T* findFirst(bool includeInactive = false) {
    for (const TypeIndex::Entry& e : searchList<T>().entries)
      if (Component* c = e.component; c && found(c, includeInactive)) return static_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) {
    std::vector<T*> out;
    for (const TypeIndex::Entry& e : searchList<T>().entries)
      if (Component* c = e.component; c && found(c, includeInactive)) out.push_back(static_cast<T*>(c));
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
  friend class SceneLoader;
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

  template <class T>
  const TypeIndex::List& searchList() {
    return typeIndex_.list(typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                           objects_);
  }
  static bool found(const Component* c, bool includeInactive) {
    return !c->destroying_ && isLive(c->object_) && (includeInactive || c->object_->active_);
  }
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
  Signals signals_;  // before the objects, which may raise while they go
  std::shared_ptr<RefReports> refReports_;  // shared with every object's and component's life token

  TagIndex tags_;  // outlives the objects, which leave it as they go
  TypeIndex typeIndex_;  // the same
  std::uint64_t nextAttach_ = 1;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::size_t liveObjects_ = 0;
  bool objectHoles_ = false;  // an object went since the list was last compacted
  bool copiesRefused_ = false;  // said once per stretch of refusals
  std::uint64_t nextCreation_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Component*> updaters_;
  std::vector<Component*> afterUpdaters_;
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
