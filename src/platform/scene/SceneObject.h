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

// An object of a scene: name, tag, layer, active flag, transform in a hierarchy, and
// components. Owned by the engine; hold it through Ref<SceneObject> across frames.
class SceneObject : public Trackable {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }
  // Path from the scene root, "Parent/Child".
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  // Destroy requested (at the end of this frame); the object still works until then.
  bool destroyPending() const { return destroyPending_; }
  // Whether its tree survives scene loads (Engine::keepAcrossLoads).
  bool keptAcrossLoads() const { return persistent_; }
  std::uint64_t creationIndex() const { return creationIndex_; }

  // Transform. Local values are relative to the parent; world values compose the chain,
  // once per change: each object keeps its world position, rotation and scale until its
  // own or an ancestor's local transform changes.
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

  Vec3 position() const { return parent_ ? worldPosition() : localPos_; }
  void setPosition(const Vec3& p);
  Quat rotation() const { return parent_ ? worldRotation() : localRot_; }
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
  Vec3 lossyScale() const { return parent_ ? worldScale() : localScale_; }

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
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
  void setParent(SceneObject* parent, bool worldPositionStays = true);
  const std::vector<SceneObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Direct child by name, or a descendant by "A/B" path.
  SceneObject* findChild(std::string_view path) const;
  int siblingIndex() const;

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  Component* getComponent(const TypeInfo& type) const;
  // Adds a component made in code; it is created (and enabled) inside this call.
  template <class T>
  T* addComponent();
  Component* addComponent(const TypeInfo& type);
  Component* addComponentOfType(std::type_index t);

 private:
  friend class Engine;
  friend class SceneBuilder;
  friend class TagIndex;
  friend struct TagGroup;
  // The local transform changed (or the parent did): this object and its subtree
  // recompute their world values when next read.
  void moved();
  const Vec3& worldPosition() const;
  const Quat& worldRotation() const;
  const Vec3& worldScale() const;
  enum : std::uint8_t { kPositionStale = 1, kRotationStale = 2, kScaleStale = 4, kAllStale = 7 };

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool tearingDown_ = false;  // its components are hearing onDisable/onDestroy
  bool persistent_ = false;  // survives scene loads
  bool built_ = false;       // false while a load or copy is still filling it in
  std::uint64_t creationIndex_ = 0;
  std::size_t slot_ = 0;  // index in the engine's object list
  Vec3 localPos_;
  Quat localRot_;
  Vec3 localScale_ = Vec3::one();
  mutable Vec3 worldPos_;
  mutable Quat worldRot_;
  mutable Vec3 worldScale_ = Vec3::one();
  mutable std::uint8_t stale_ = kAllStale;
  // Where the object sits in the engine's index of its tag (when that tag is indexed).
  TagGroup* tagGroup_ = nullptr;
  std::uint32_t tagSlot_ = 0;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace kalkan
