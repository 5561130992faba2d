/*
 * Passes a component's requests on to its engine: log, signals, clock, scheduler and routines. An
 * operation to be scheduled is looked up by name in the component's type, checked, and queued with
 * runOp, which later calls it on the component. Engine::attach sets the object, engine and type
 * pointers, so none of this can be used from a constructor.
 */
#include "platform/scene/Component.h"

#include <cmath>
#include <string>

#include "platform/core/SlabPool.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

Log& Component::log() const { return engine().log(); }
void Component::changed() { engine().signals().raise(StateChanged{this}); }
Random& Component::random() const { return engine().random(); }
void* Component::operator new(std::size_t size) { return takeSized(size); }
// The virtual destructor makes this the size of the most derived type, matching what operator new
// was given, even when deleting through a Component pointer.
void Component::operator delete(void* p, std::size_t size) { giveSized(p, size); }

float Component::deltaTime() const { return engine().clock().deltaTime(); }

void Component::refuse(std::string_view why) const {
  log().warning(typeInfo().name + " on \"" + object().path() + "\": " + std::string(why));
}

// The hooks run inside this call, through Engine::refresh. On an inactive object only the flag
// changes, and it counts once the object becomes active.
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  engine().refresh(*this);
}

namespace {
// Unknown names are a programming error: loud in the log (tests fail on error lines).
const OpInfo* findOp(const Component& c, std::string_view op, const char* what) {
  const OpInfo* info = c.typeInfo().op(op);
  if (!info)
    c.engine().log().error(std::string(what) + ": " + c.typeInfo().name + " has no operation \"" + std::string(op) +
                           "\"");
  else if (info->arg != ArgKind::None) {
    // runOp can pass only an empty Arg.
    c.engine().log().error(std::string(what) + ": " + c.typeInfo().name + "." + std::string(op) +
                           " takes an argument and cannot be scheduled");
    return nullptr;
  }
  return info;
}
// An infinite or NaN wait would fire at once if taken as 0: refused, loudly.
bool finiteSeconds(const Component& c, std::string_view op, const char* what, float a, float b = 0.0f) {
  if (std::isfinite(a) && std::isfinite(b)) return true;
  c.engine().log().warning(std::string(what) + ": " + c.typeInfo().name + "." + std::string(op) +
                           ": delay or period is not a finite number of seconds; not scheduled");
  return false;
}
// The untyped pointer is the OpInfo handed over by schedule, so that entry must outlive the
// pending call.
void runOp(Trackable& owner, const void* op) { static_cast<const OpInfo*>(op)->call(static_cast<Component&>(owner), Arg{}); }
}  // namespace

// Ignored from onDestroy on, as Engine::retire sets destroying_ before that hook. The due time is
// absolute: at time 10 a delay of 2.5 gives 12.5, and a negative delay gives 10.
void Component::schedule(std::string_view op, float delay) {
  if (destroying_) return;
  const OpInfo* info = findOp(*this, op, "schedule");
  if (info && finiteSeconds(*this, op, "schedule", delay)) {
    Engine& e = engine();
    e.scheduler().schedule(*this, info->name, runOp, info, e.clock().time() + std::max(0.0f, delay));
  }
}

void Component::scheduleRepeating(std::string_view op, float firstDelay, float period) {
  if (destroying_) return;
  const OpInfo* info = findOp(*this, op, "scheduleRepeating");
  // Both times are checked before clamping, so a bad period also stops the first call.
  if (info && finiteSeconds(*this, op, "scheduleRepeating", firstDelay, period)) {
    Engine& e = engine();
    e.scheduler().schedule(*this, info->name, runOp, info, e.clock().time() + std::max(0.0f, firstDelay),
                           std::max(0.0f, period));
  }
}

// Null makes the header's member-function overloads do nothing, and isScheduled answer false.
const std::string* Component::opName(const std::type_info& memberType, const void* member) const {
  if (const OpInfo* info = typeInfo().opOf(memberType, member)) return &info->name;
  log().error("schedule: " + typeInfo().name + ": the member function is not a registered operation");
  return nullptr;
}

// Unlike schedule, this does not look the name up with findOp.
void Component::cancelScheduled(std::string_view op) { engine().scheduler().cancel(this, op); }
void Component::cancelScheduled() { engine().scheduler().cancelAll(this); }
bool Component::isScheduled(std::string_view op) const { return engine().scheduler().isScheduled(this, op); }
bool Component::isScheduled() const { return engine().scheduler().isScheduled(this); }

// Only the object's activity counts, so a disabled component on an active object can still start
// one. Refusing inactive objects matches Engine::refreshTree, which stops routines on
// deactivation. A refused routine is dropped and a default id returned.
RoutineId Component::startRoutine(Routine r) {
  // A routine cannot start on an inactive object or a dying component.
  if (destroying_ || !object_->active()) return {};
  Engine& e = engine();
  return e.routines().start(*this, std::move(r), e.clock().time(), e.clock().frameCount());
}
void Component::stopRoutine(RoutineId id) { engine().routines().stop(id); }
void Component::stopAllRoutines() { engine().routines().stopAll(this); }

}  // namespace kalkan
