#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/core/Ref.h"

namespace kalkan {

class Engine;
class TypeInfo;
struct TagGroup;

// Told when a watched object may have changed its place in the world (its own or an
// ancestor's transform, or its parent), its layer, or was marked for destruction. Lets a
// module keep what it derives from still objects instead of re-reading them all.
class ObjectWatcher {
 public:
  virtual void objectChanged(SceneObject& object) = 0;

 protected:
  ~ObjectWatcher() = default;
};

// What a re-parented object keeps: its place in the world (its local transform is
// recomputed under the new parent) or its local transform (so it moves with it).
enum class Keep { World, Local };

// An object of a scene: name, tag, layer, active flag, transform in a hierarchy, and
// components. Owned by the engine; hold it through Ref<SceneObject> across frames.
class alignas(64) SceneObject : public Trackable {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;
  // Objects come from a pool of their own, one after another in memory, so a walk over a
  // list of them streams.
  static void* operator new(std::size_t size);
  static void operator delete(void* p);

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool hasTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer) {
    layer_ = layer;
    notifyWatcher();
  }
  // Path from the scene root, "Parent/Child".
  std::string path() const;

  bool ownActive() const { return ownActive_; }
  bool active() const { return active_; }
  void setActive(bool on);
  // Destroy requested (at the end of this frame); the object still works until then.
  bool destroyPending() const { return destroyPending_; }
  // Whether its tree survives scene loads (Engine::keepAcrossLoads).
  bool keptAcrossLoads() const { return persistent_; }
  std::uint64_t creationIndex() const { return creationIndex_; }

  // Transform. Local values are relative to the parent. Each object keeps its world
  // position, rotation, scale, and its world matrix and that matrix's inverse, until its
  // own or an ancestor's local transform changes: a read of an object that has not moved
  // is a load, and a recomputed world point is this object's own transform plus one
  // multiply by the parent's cached matrix (not a walk up the chain).
  const Vec3& localPosition() const { return localPos_; }
  void setLocalPosition(const Vec3& p) {
    if (!p.isFinite()) return;
    localPos_ = p;
    moved();
  }
  const Quat& localRotation() const { return localRot_; }
  void setLocalRotation(const Quat& q) {
    localRot_ = q.normalized();
    moved();
  }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) {
    if (!s.isFinite()) return;
    localScale_ = s;
    moved();
  }
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }

  // A read of an object that has not moved since it was last read is a load.
  Vec3 position() const { return parent_ ? ((stale_ & kPositionStale) ? cachedPosition() : worldPos_) : localPos_; }
  void setPosition(const Vec3& p) {
    if (!p.isFinite()) return;
    localPos_ = parent_ ? parent_->toLocal(p) : p;
    moved();
  }
  Quat rotation() const { return parent_ ? cachedRotation() : localRot_; }
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
  Vec3 worldScale() const { return parent_ ? cachedScale() : localScale_; }

  Vec3 toWorld(const Vec3& local) const { return parent_ ? worldMatrix().apply(local) : ownTransform(local); }
  Vec3 toLocal(const Vec3& world) const { return parent_ ? inverseMatrix().apply(world) : ownInverse(world); }
  Vec3 toWorldDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  // Turns the forward axis to the point; a point at the object's own position leaves it.
  void lookAt(const Vec3& target, const Vec3& worldUp = Vec3::up());
  // Rotates about the object's own axes by Euler degrees (Z, then X, then Y).
  void rotate(const Vec3& eulerDeg);
  void rotateAround(const Vec3& axis, float deg);
  void translate(const Vec3& delta) { setPosition(position() + delta); }

  SceneObject* parent() const { return parent_; }
  void setParent(SceneObject* parent, Keep keep = Keep::World);
  const std::vector<SceneObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Direct child by name, or a descendant by "A/B" path.
  SceneObject* findChild(std::string_view path) const;
  int siblingIndex() const;

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* component() const {
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* findBelow(bool includeInactive = false) const {
    if (!includeInactive && !active_) return nullptr;
    if (auto* t = component<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->findBelow<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* findAbove() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->component<T>()) return t;
    return nullptr;
  }
  Component* component(const TypeInfo& type) const;
  // Adds a component made in code; it is created (and enabled) inside this call.
  template <class T>
  T* addComponent();
  Component* addComponent(const TypeInfo& type);
  Component* addComponentOfType(std::type_index t);

  // One watcher at a time, counted: each watch() is undone by one unwatch(). A move is
  // reported for this object whenever one of its world values was read since the last
  // report; until it is read again, further moves may go unreported.
  void watch(ObjectWatcher& w) {
    watcher_ = &w;
    ++watchCount_;
  }
  void unwatch() {
    if (watchCount_ && --watchCount_ == 0) watcher_ = nullptr;
  }

 private:
  void notifyWatcher() {
    if (watcher_) watcher_->objectChanged(*this);
  }
  friend class Engine;
  friend class SceneBuilder;
  friend class TagIndex;
  friend struct TagGroup;
  // The local transform changed (or the parent did): this object and its subtree
  // recompute their world values when next read.
  // Inline: every move of every object passes here; only a subtree goes out of line.
  void moved() {
    stale_ = kAllStale;
    notifyWatcher();
    if (tagGroup_) tagMoved();
    // Below an object whose whole subtree is stale already, nothing was read since the
    // last move: every descendant is stale and its tag's grid already marked.
    if (subtreeStale_) return;
    subtreeStale_ = true;
    if (!children_.empty()) childrenMoved();
  }
  void tagMoved();
  void childrenMoved();
  const Vec3& cachedPosition() const;
  const Quat& cachedRotation() const;
  const Vec3& cachedScale() const;
  // The whole chain as one affine map, world from local, and its inverse.
  struct Affine {
    float m[3][3];
    Vec3 t;
    Vec3 apply(const Vec3& v) const {
      return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + t.x, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + t.y,
              m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + t.z};
    }
    // This map after `inner`: inner first, then this.
    Affine then(const Affine& inner) const {
      Affine w{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) w.m[r][c] = m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c];
      w.t = apply(inner.t);
      return w;
    }
  };
  const Affine& worldMatrix() const { return (stale_ & kMatrixStale) ? freshWorldMatrix() : world_; }
  const Affine& inverseMatrix() const { return (stale_ & kInverseStale) ? freshInverseMatrix() : inverse_; }
  const Affine& freshWorldMatrix() const;
  const Affine& freshInverseMatrix() const;
  // This object's own step of the chain, in the exact arithmetic the chain has always used
  // (so an object under a root reads the same bits as before the cache).
  Vec3 ownTransform(const Vec3& v) const { return localRot_ * scale(localScale_, v) + localPos_; }
  Vec3 ownInverse(const Vec3& p) const;
  // A cached value was computed: this object, and every ancestor, no longer has a wholly
  // stale subtree.
  void refreshed(std::uint8_t bit) const {
    stale_ &= static_cast<std::uint8_t>(~bit);
    for (const SceneObject* o = this; o && o->subtreeStale_; o = o->parent_) o->subtreeStale_ = false;
  }
  enum : std::uint8_t {
    kPositionStale = 1,
    kRotationStale = 2,
    kScaleStale = 4,
    kMatrixStale = 8,
    kInverseStale = 16,
    kAllStale = 31
  };

  // What a world-position read and a walk over siblings touch is the object's first cache
  // line (objects are line-aligned, see operator new); what a move touches is the second.
  SceneObject* parent_ = nullptr;
  Vec3 localPos_;
  mutable Vec3 worldPos_;
  mutable std::uint8_t stale_ = kAllStale;
  // Every value of this object and of all below it is stale: a move need not walk the
  // subtree again.
  mutable bool subtreeStale_ = true;
  bool destroyPending_ = false;
  bool ownActive_ = true;
  bool active_ = false;
  bool tearingDown_ = false;  // its components are hearing onDeactivate/onDestroy
  bool persistent_ = false;  // survives scene loads
  bool built_ = false;       // false while a load or copy is still filling it in
  ObjectWatcher* watcher_ = nullptr;
  TagGroup* tagGroup_ = nullptr;  // where it sits in the engine's index of its tag, when indexed
  std::uint32_t tagSlot_ = 0;
  std::uint32_t watchCount_ = 0;
  std::vector<SceneObject*> children_;
  int layer_ = 0;
  Engine* engine_;
  Quat localRot_;
  Vec3 localScale_ = Vec3::one();
  mutable Quat worldRot_;
  mutable Vec3 worldScale_ = Vec3::one();
  mutable Affine world_{};
  mutable Affine inverse_{};
  std::string name_;
  std::string tag_ = "Untagged";
  std::uint64_t creationIndex_ = 0;
  std::size_t slot_ = 0;  // index in the engine's object list
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::component() const {
  return object_->component<T>();
}

}  // namespace kalkan
