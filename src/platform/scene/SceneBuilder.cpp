/*
 * Turns object specs into live objects of an engine, in passes whose order matters. The first
 * creates the objects and their components, the second fills the component fields through a
 * BuildReader that looks references up among the new objects, the third marks the objects built
 * and works out their active state, and the last refreshes the components so that their hooks run.
 * Hooks therefore find the whole tree in place with its fields read. The `order` list carries each
 * object and its spec from pass to pass.
 */
#include "platform/scene/SceneBuilder.h"

#include <memory>
#include <utility>

#include "platform/scene/Content.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"

namespace kalkan {

namespace {

// Resolves the references of one build (a scene or a template copy) to the objects
// it has just created.
class BuildReader : public FieldReader {
 public:
  // Indexes the trees as they stand at this moment, so the reader must be made after the objects
  // are created and parented.
  BuildReader(Engine& engine, const std::vector<SceneObject*>& roots)
      : FieldReader(engine.types()), engine_(engine) {
    for (auto* r : roots) index_.addTree(*r);
  }
  bool validating() const override { return false; }
  bool object(std::string_view path, SceneObject*& out, std::string& err) override {
    const SceneObject* o = index_.find(path);
    if (!o) {
      err = "no object at path \"" + std::string(path) + "\"";
      return false;
    }
    out = const_cast<SceneObject*>(o);  // indexed from the objects this build owns
    return true;
  }
  // The first component in attach order that is of the wanted type is taken; a type named in the
  // reference narrows the choice further.
  bool component(std::string_view ref, const TypeInfo& want, Component*& out, const TypeInfo*& actual,
                 std::string& err) override {
    const ObjectRef r = parseRef(ref);
    const TypeInfo* named = r.hasType ? registry.find(r.type) : nullptr;
    SceneObject* o = nullptr;
    if (!object(r.path, o, err)) return false;
    for (auto& c : o->components())
      if (c->typeInfo().isA(want) && (!named || c->typeInfo().isA(*named))) {
        out = c.get();
        actual = &c->typeInfo();
        return true;
      }
    err = "object \"" + std::string(r.path) + "\" has no such component";
    return false;
  }
  // An empty template counts as a failure, and the load report becomes the error text.
  bool templ(std::string_view name, Template& out, std::string& err) override {
    LoadReport r;
    out = engine_.content().loadTemplate(name, r);
    if (out.empty()) err = r.str();
    return !out.empty();
  }
  bool picture(std::string_view, std::string&) override { return true; }
  bool clip(std::string_view, std::string&) override { return true; }
  bool material(std::string_view, std::string&) override { return true; }

 private:
  Engine& engine_;
  PathIndex<SceneObject> index_;
};

}  // namespace

// Returns the first root, or null when `specs` is empty; `builtRoots` receives them all. `place`
// applies to each root alike, and `file` serves only the error messages.
SceneObject* SceneBuilder::build(Engine& engine, const std::vector<const ObjectSpec*>& specs, SceneObject* parent,
                                 const std::string& file, std::vector<SceneObject*>* builtRoots,
                                 const Placement* place) {
  std::vector<SceneObject*> roots;
  std::vector<std::pair<SceneObject*, const ObjectSpec*>> order;  // file order
  // The lambda takes itself as a parameter so that it can recurse. It records an object before its
  // children, an order the active-state pass relies on.
  auto make = [&](auto&& self, const ObjectSpec& s, SceneObject* p) -> SceneObject* {
    auto o = std::make_unique<SceneObject>(engine, s.name);
    SceneObject* raw = o.get();
    raw->creationIndex_ = engine.nextCreation_++;
    raw->setTag(s.tag);
    raw->layer_ = s.layer;
    raw->activeSelf_ = s.active;
    raw->localPos_ = s.position;
    raw->localRot_ = Quat::euler(s.rotation);
    raw->localScale_ = s.scale;
    // Only roots are given `parent` itself; children get the object just made and keep their
    // spec's local values. A non-finite position falls back to the origin, and the scale stays the
    // spec's.
    if (place && p == parent) {  // a placed root: world values, made local to its parent
      Vec3 pos = place->position.isFinite() ? place->position : Vec3{};
      Quat rot = place->rotation.normalized();
      raw->localPos_ = parent ? parent->inverseTransformPoint(pos) : pos;
      raw->localRot_ = parent ? (parent->rotation().inverse() * rot).normalized() : rot;
    }
    engine.adopt(std::move(o));
    if (p) {
      raw->parent_ = p;
      p->children_.push_back(raw);
    }
    order.emplace_back(raw, &s);
    // The field pass pairs components_[i] with the spec's component i, so one component must be
    // attached per entry, in this order.
    for (const auto& cs : s.components) {
      Component* c = engine.attach(*raw, cs.type->create(), *cs.type);
      c->enabled_ = cs.enabled;
    }
    for (const auto& ch : s.children) self(self, ch, raw);
    return raw;
  };
  for (const ObjectSpec* s : specs) roots.push_back(make(make, *s, parent));

  BuildReader reader(engine, roots);
  // Fields wait until every object exists, so a reference may point to an object that comes later
  // in the file.
  for (auto& [obj, spec] : order) {
    for (std::size_t i = 0; i < spec->components.size(); ++i) {
      const ComponentSpec& cs = spec->components[i];
      Component* c = obj->components_[i].get();
      for (auto it = cs.data.begin(); it != cs.data.end(); ++it) {
        const FieldInfo* f = cs.type->field(it.key());
        std::string err;
        // Validated already; a failure here means the data changed under us.
        if (f && !f->read(c, it.value(), reader, err))
          engine.log_.error(file + ": object \"" + obj->path() + "\": component " + cs.type->name + ": field \"" +
                     it.key() + "\": " + err);
      }
    }
  }
  // Parents come before their children here, so the parent's state is already settled: an object
  // set active under an inactive parent ends up inactive.
  for (auto& [obj, spec] : order) {
    obj->built_ = true;
    obj->activeInHierarchy_ = obj->activeSelf_ && (!obj->parent_ || obj->parent_->activeInHierarchy_);
  }
  // Lifecycle in file order: every onCreate/onEnable now, starts at the next start phase.
  for (auto& [obj, spec] : order) {
    // A hook may take its own object away, so the reference is tested before each further
    // component; the size is read again each time because hooks may also add components.
    Ref<SceneObject> keep(obj);
    for (std::size_t i = 0; i < obj->components_.size() && keep; ++i) engine.refresh(*obj->components_[i]);
  }
  if (builtRoots) *builtRoots = roots;
  return roots.empty() ? nullptr : roots.front();
}

}  // namespace kalkan
