/*
 * Works out an object's world transform on demand and keeps its links to parent, tag index and
 * components in step. Transform setters write local values and call moved(), which marks the
 * object and its subtree stale. The next read of a world value recomputes it from the parent's,
 * recursing upward through stale ancestors and stopping at a cached value or a root. Changes of
 * parent or active flag end in the engine's refreshTree.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <new>

#include "platform/core/SlabPool.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/TagIndex.h"

namespace kalkan {

namespace {
// Made at compile time and never torn down: an object may outlive every static.
constinit SlabPool objectPool(sizeof(SceneObject));
}  // namespace

void* SceneObject::operator new(std::size_t size) {
  // A derived type would not fit the pool's blocks.
  if (size > objectPool.blockSize()) throw std::bad_alloc();
  return objectPool.take();
}
void SceneObject::operator delete(void* p) { objectPool.give(p); }

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  lifeToken()->reports = engine.refReports_;
}
SceneObject::~SceneObject() {
  // The tag's group holds a raw pointer to this object, so it has to leave before the memory goes
  // back to the pool.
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
  // Leaves the old group at once, but joins a new one only if that tag has been queried before;
  // otherwise the first nearest() gathers its members.
  engine_->tags_.retag(*this, std::move(t));
}

// Needs a non-null group, which moved() checks. The grid is rebuilt by the next nearest() on this
// tag, so many moves between queries cost one rebuild.
void SceneObject::tagMoved() { tagGroup_->stale = true; }

void SceneObject::childrenMoved() {
  for (SceneObject* c : children_) c->moved();
}

const Vec3& SceneObject::cachedPosition() const {
  if (stale_ & kPositionStale) {
    // Needs a parent; position() answers for roots itself. Under an unrotated root at x = 10 with
    // scale 2, a local x of 1 gives 1 * 2 + 10 = 12.
    worldPos_ = parent_->toWorld(localPos_);
    // Also clears subtreeStale_ here and on the ancestors. Otherwise the next move above would
    // stop early and leave this cached value in use.
    refreshed(kPositionStale);
  }
  return worldPos_;
}

const Quat& SceneObject::cachedRotation() const {
  if (stale_ & kRotationStale) {
    worldRot_ = (parent_->rotation() * localRot_).normalized();
    refreshed(kRotationStale);
  }
  return worldRot_;
}

const Vec3& SceneObject::cachedScale() const {
  if (stale_ & kScaleStale) {
    worldScale_ = scale(parent_->worldScale(), localScale_);
    refreshed(kScaleStale);
  }
  return worldScale_;
}

const SceneObject::Affine& SceneObject::freshWorldMatrix() const {
  // Columns: the local axes, rotated and scaled; then the parent's matrix on top.
  const Vec3 ax = localRot_ * Vec3{localScale_.x, 0, 0};
  const Vec3 ay = localRot_ * Vec3{0, localScale_.y, 0};
  const Vec3 az = localRot_ * Vec3{0, 0, localScale_.z};
  Affine l{{{ax.x, ay.x, az.x}, {ax.y, ay.y, az.y}, {ax.z, ay.z, az.z}}, localPos_};
  if (parent_) {
    world_ = parent_->worldMatrix().then(l);
  } else {
    world_ = l;
  }
  refreshed(kMatrixStale);
  return world_;
}

const SceneObject::Affine& SceneObject::freshInverseMatrix() const {
  // Rows: the rotation's transpose divided by the scale (a zero axis maps onto its
  // origin, as ownInverse does), then the parent's inverse beneath.
  const Quat inv = localRot_.inverse();
  const Vec3 cx = inv * Vec3{1, 0, 0}, cy = inv * Vec3{0, 1, 0}, cz = inv * Vec3{0, 0, 1};
  const float sx = safeDiv(1.0f, localScale_.x), sy = safeDiv(1.0f, localScale_.y), sz = safeDiv(1.0f, localScale_.z);
  Affine l{{{cx.x * sx, cy.x * sx, cz.x * sx}, {cx.y * sy, cy.y * sy, cz.y * sy}, {cx.z * sz, cy.z * sz, cz.z * sz}}, {}};
  // l.t is still zero here, so this is the position through the linear part alone; negated, it
  // becomes the translation. With scale 2 and position 10, back is 5, and world 12 maps to 12 / 2
  // - 5 = 1.
  Vec3 back = l.apply(localPos_);
  l.t = {-back.x, -back.y, -back.z};
  if (parent_) {
    // Undoes the chain from the outside in: the parent's inverse runs first, then this object's
    // own step.
    inverse_ = l.then(parent_->inverseMatrix());
  } else {
    inverse_ = l;
  }
  refreshed(kInverseStale);
  return inverse_;
}

void SceneObject::setRotation(const Quat& q) {
  // World rotation is parent times local, so the parent's inverse goes on the left to solve for
  // local.
  localRot_ = parent_ ? (parent_->rotation().inverse() * q.normalized()).normalized() : q.normalized();
  moved();
}

Vec3 SceneObject::ownInverse(const Vec3& p) const {
  Vec3 q = localRot_.inverse() * (p - localPos_);
  // A zero scale axis maps everything onto the origin of that axis, not to infinity.
  return {safeDiv(q.x, localScale_.x), safeDiv(q.y, localScale_.y), safeDiv(q.z, localScale_.z)};
}


void SceneObject::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  // Compares a squared length, so this rejects distances below about 1e-6, too short to give a
  // direction.
  if (d.sqrMagnitude() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

void SceneObject::rotate(const Vec3& eulerDeg) { setLocalRotation(localRot_ * Quat::euler(eulerDeg)); }

void SceneObject::rotateAround(const Vec3& axis, float deg) {
  // Multiplying on the left makes the axis a world one; the object turns in place and its position
  // is unchanged.
  setRotation(Quat::angleAxis(deg, axis) * rotation());
}

void SceneObject::setParent(SceneObject* parent, Keep keep) {
  if (parent == parent_) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // World values must be read before the parent changes, as afterwards they would be computed
  // under the new one.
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
    // A world scale of 6 under a parent scaled by 2 becomes a local scale of 3.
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
    // The first match is final: with two children named "A", "A/B" fails when only the second has
    // a "B".
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // An empty path gives null, not this object; "A/" gives A, because the loop ends on the empty
  // remainder.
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
