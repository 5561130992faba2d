#pragma once
#include <cstdint>
#include <string>
#include <typeinfo>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace kalkan {

class SceneObject;
class Engine;
class TypeInfo;
class Collider;
struct Contact;
class Log;
class Random;

// A behaviour on a scene object. The engine calls the hooks below; all are optional.
//
//  onCreate    inside the load or copy that creates the component, before any start;
//              for an inactive object, when it first becomes active
//  onActivate    the component becomes enabled and active (right after onCreate when it is)
//  onDeactivate   it stops being so (also before it is destroyed)
//  onStart     once, before its first update, if enabled and active
//  onUpdate / onAfterUpdate   every frame while enabled and active
//  onZone*  trigger contacts;  onContact  collision start
//  onDestroy   before the component goes
class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override = default;
  // Components come from pools by size, so those made together sit together and the
  // frame's walks over them stream.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  virtual void onCreate() {}
  virtual void onActivate() {}
  virtual void onDeactivate() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onAfterUpdate() {}
  virtual void onZoneEnter(Collider&) {}
  virtual void onZoneStay(Collider&) {}
  virtual void onZoneLeave(Collider&) {}
  virtual void onContact(Contact&) {}
  virtual void onDestroy() {}

  SceneObject& object() const { return *object_; }
  Engine& engine() const { return *engine_; }
  const TypeInfo& typeInfo() const { return *type_; }
  Log& log() const;
  Random& random() const;
  float deltaTime() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool running() const { return active_; }
  bool started() const { return started_; }
  // Tells watchers that state they read from this component moved on (a StateChanged).
  void changed();

  // Scheduled calls of this component's own operations, by registered name (as scene
  // data names them), or from C++ by the member function itself, so that a misspelt
  // name fails to compile: schedule(&CanBari::LevelMenuAc, 2.0f).
  void schedule(std::string_view op, float delay);
  void scheduleRepeating(std::string_view op, float firstDelay, float period);
  template <class C, class R>
  void schedule(R (C::*op)(), float delay) {
    if (const std::string* name = opName(typeid(op), &op)) schedule(*name, delay);
  }
  template <class C, class R>
  void scheduleRepeating(R (C::*op)(), float firstDelay, float period) {
    if (const std::string* name = opName(typeid(op), &op)) scheduleRepeating(*name, firstDelay, period);
  }
  template <class C, class R>
  void cancelScheduled(R (C::*op)()) {
    if (const std::string* name = opName(typeid(op), &op)) cancelScheduled(*name);
  }
  template <class C, class R>
  bool isScheduled(R (C::*op)()) const {
    const std::string* name = opName(typeid(op), &op);
    return name && isScheduled(*name);
  }
  void cancelScheduled(std::string_view op);
  void cancelScheduled();
  bool isScheduled(std::string_view op) const;
  bool isScheduled() const;

  // Skips an operation the scene data left without what it needs: one warning line,
  // "Type on \"path\": why". Nothing else happens; the caller returns.
  void refuse(std::string_view why) const;

  // Routines run at once up to their first wait.
  RoutineId startRoutine(Routine r);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  template <class T>
  T* component() const;

 private:
  // The registered name of a member function of this component's type; null (and an
  // error line) when it was never registered as an operation.
  const std::string* opName(const std::type_info& memberType, const void* member) const;
  friend class Engine;
  friend class SceneBuilder;
  friend class SceneObject;
  friend class TypeIndex;
  SceneObject* object_ = nullptr;
  Engine* engine_ = nullptr;  // its object's, at hand without reading the object
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool active_ = false;   // onActivate delivered and no onDeactivate since
  bool started_ = false;
  bool destroying_ = false;
  int updateSlot_ = -1;
  int afterSlot_ = -1;
  int updateHome_ = -1;  // the places it left, reusable until the lists are compacted
  int afterHome_ = -1;
  std::uint64_t homeEpoch_ = 0;
  std::uint64_t indexOrder_ = 0;  // place in the engine's search lists; 0 once out of them
};

}  // namespace kalkan

// Where a component is, its object is at hand (reflection, below, no longer brings it).
#include "platform/scene/SceneObject.h"
