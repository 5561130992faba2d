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
struct Collision;
class Log;
class Random;

// A behaviour on a scene object. The engine calls the hooks below; all are optional.
//
//  onCreate    inside the load or copy that creates the component, before any start;
//              for an inactive object, when it first becomes active
//  onEnable    the component becomes enabled and active (right after onCreate when it is)
//  onDisable   it stops being so (also before it is destroyed)
//  onStart     once, before its first update, if enabled and active
//  onUpdate / onLateUpdate   every frame while enabled and active
//  onTrigger*  trigger contacts;  onCollisionEnter  collision start
//  onDestroy   before the component goes
class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override = default;

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(Collision&) {}
  virtual void onDestroy() {}

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  const TypeInfo& typeInfo() const { return *type_; }
  Log& log() const;
  Random& random() const;
  float deltaTime() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return active_; }
  bool started() const { return started_; }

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
  T* getComponent() const;

 private:
  // The registered name of a member function of this component's type; null (and an
  // error line) when it was never registered as an operation.
  const std::string* opName(const std::type_info& memberType, const void* member) const;
  friend class Engine;
  friend class SceneBuilder;
  friend class SceneObject;
  friend class TypeIndex;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool active_ = false;   // onEnable delivered and no onDisable since
  bool started_ = false;
  bool destroying_ = false;
  int updateSlot_ = -1;
  int lateSlot_ = -1;
  int updateHome_ = -1;  // the places it left, reusable until the lists are compacted
  int lateHome_ = -1;
  std::uint64_t homeEpoch_ = 0;
  std::uint64_t indexOrder_ = 0;  // place in the engine's search lists; 0 once out of them
};

}  // namespace kalkan
