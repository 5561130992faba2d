#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Registry.h"

namespace kalkan {

Engine& Component::engine() const { return object_->engine(); }
Log& Component::log() const { return engine().log(); }
Random& Component::random() const { return engine().random(); }
float Component::deltaTime() const { return engine().clock().deltaTime(); }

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
    c.engine().log().error(std::string(what) + ": " + c.typeInfo().name + "." + std::string(op) +
                           " takes an argument and cannot be scheduled");
    return nullptr;
  }
  return info;
}
void runOp(void* owner, const void* op) { static_cast<const OpInfo*>(op)->call(*static_cast<Component*>(owner), Arg{}); }
}  // namespace

void Component::schedule(std::string_view op, float delay) {
  if (destroying_) return;
  if (const OpInfo* info = findOp(*this, op, "schedule")) {
    Engine& e = engine();
    e.scheduler().schedule(this, info->name, runOp, info, e.clock().time() + std::max(0.0f, finiteOr(delay)));
  }
}

void Component::scheduleRepeating(std::string_view op, float firstDelay, float period) {
  if (destroying_) return;
  if (const OpInfo* info = findOp(*this, op, "scheduleRepeating")) {
    Engine& e = engine();
    e.scheduler().schedule(this, info->name, runOp, info, e.clock().time() + std::max(0.0f, finiteOr(firstDelay)),
                           std::max(0.0f, finiteOr(period)));
  }
}

void Component::cancelScheduled(std::string_view op) { engine().scheduler().cancel(this, op); }
void Component::cancelScheduled() { engine().scheduler().cancelAll(this); }
bool Component::isScheduled(std::string_view op) const { return engine().scheduler().isScheduled(this, op); }
bool Component::isScheduled() const { return engine().scheduler().isScheduled(this); }

RoutineId Component::startRoutine(Routine r) {
  // A routine cannot start on an inactive object or a dying component.
  if (destroying_ || !object_->activeInHierarchy()) return {};
  Engine& e = engine();
  return e.routines().start(this, std::move(r), e.clock().time(), e.clock().frameCount());
}
void Component::stopRoutine(RoutineId id) { engine().routines().stop(id); }
void Component::stopAllRoutines() { engine().routines().stopAll(this); }

}  // namespace kalkan
