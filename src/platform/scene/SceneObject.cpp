#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/TagIndex.h"

namespace kalkan {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  lifeToken()->reports = engine.refReports_;
}
SceneObject::~SceneObject() {
  TagIndex::forget(*this);
}

std::string SceneObject::path() const {
  std::string p = name_;
  for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

void SceneObject::setActive(bool on) {
  if (ownActive_ == on) return;
  ownActive_ = on;
  engine_->refreshTree(*this);
}

void SceneObject::setTag(std::string t) {
  if (t == tag_) return;
  engine_->tags_.retag(*this, std::move(t));
}

void SceneObject::moved() {
  stale_ = kAllStale;
  if (tagGroup_) tagGroup_->stale = true;
  for (SceneObject* c : children_) c->moved();
}

const Vec3& SceneObject::cachedPosition() const {
  if (stale_ & kPositionStale) {
    worldPos_ = parent_->toWorld(localPos_);
    stale_ &= static_cast<std::uint8_t>(~kPositionStale);
  }
  return worldPos_;
}

const Quat& SceneObject::cachedRotation() const {
  if (stale_ & kRotationStale) {
    worldRot_ = (parent_->rotation() * localRot_).normalized();
    stale_ &= static_cast<std::uint8_t>(~kRotationStale);
  }
  return worldRot_;
}

const Vec3& SceneObject::cachedScale() const {
  if (stale_ & kScaleStale) {
    worldScale_ = scale(parent_->worldScale(), localScale_);
    stale_ &= static_cast<std::uint8_t>(~kScaleStale);
  }
  return worldScale_;
}

void SceneObject::setPosition(const Vec3& p) {
  if (!p.isFinite()) return;
  localPos_ = parent_ ? parent_->toLocal(p) : p;
  moved();
}

void SceneObject::setRotation(const Quat& q) {
  localRot_ = parent_ ? (parent_->rotation().inverse() * q.normalized()).normalized() : q.normalized();
  moved();
}

Vec3 SceneObject::toWorld(const Vec3& local) const {
  Vec3 p = localRot_ * scale(localScale_, local) + localPos_;
  return parent_ ? parent_->toWorld(p) : p;
}

Vec3 SceneObject::toLocal(const Vec3& world) const {
  Vec3 p = parent_ ? parent_->toLocal(world) : world;
  Vec3 q = localRot_.inverse() * (p - localPos_);
  // A zero scale axis maps everything onto the origin of that axis, not to infinity.
  return {safeDiv(q.x, localScale_.x), safeDiv(q.y, localScale_.y), safeDiv(q.z, localScale_.z)};
}

void SceneObject::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (d.sqrMagnitude() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

void SceneObject::rotate(const Vec3& eulerDeg) { setLocalRotation(localRot_ * Quat::euler(eulerDeg)); }

void SceneObject::rotateAround(const Vec3& axis, float deg) {
  setRotation(Quat::angleAxis(deg, axis) * rotation());
}

void SceneObject::setParent(SceneObject* parent, Keep keep) {
  if (parent == parent_) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = worldScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  moved();
  if (keep == Keep::World) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->worldScale() : Vec3::one();
    localScale_ = {safeDiv(ws.x, ps.x, ws.x), safeDiv(ws.y, ps.y, ws.y), safeDiv(ws.z, ps.z, ws.z)};
    moved();
  }
  engine_->refreshTree(*this);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto* c : cur->children_)
      if (c->name_ == seg && !c->destroyPending_) { next = c; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

int SceneObject::siblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

Component* SceneObject::component(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroying_ && c->type_->isA(type)) return c.get();
  return nullptr;
}

Component* SceneObject::addComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  if (tearingDown_) {
    engine_->log().warning("addComponent: \"" + path() + "\" is being destroyed; " + type.name + " not added");
    return nullptr;
  }
  Component* c = engine_->attach(*this, type.create(), type);
  engine_->refresh(*c);
  return c;
}

Component* SceneObject::addComponentOfType(std::type_index t) {
  const TypeInfo* info = engine_->types().find(t);
  if (!info) {
    engine_->log().error("addComponent: type is not registered");
    return nullptr;
  }
  return addComponent(*info);
}

}  // namespace kalkan
