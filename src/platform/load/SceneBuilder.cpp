#include "platform/load/SceneBuilder.h"

#include <memory>
#include <utility>

#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneFile.h"
#include "platform/load/TreeRefs.h"

namespace kalkan {

namespace {

// Resolves the references of one build (a scene or a template copy) to the objects
// it has just created.
class BuildReader : public FieldReader {
 public:
  BuildReader(Engine& engine, const std::vector<SceneObject*>& roots)
      : FieldReader(engine.types()), engine_(engine), refs_(engine.types()) {
    for (auto* r : roots) refs_.addTree(*r);
  }
  bool validating() const override { return false; }
  // The objects found are ones this build made and owns.
  bool object(std::string_view path, SceneObject*& out, std::string& err) override {
    out = const_cast<SceneObject*>(refs_.object(path, err));
    return out != nullptr;
  }
  bool component(std::string_view ref, const TypeInfo& want, Component*& out, const TypeInfo*& actual,
                 std::string& err) override {
    std::size_t i = 0;
    const SceneObject* o = refs_.component(ref, want, i, err);
    if (!o) return false;
    out = o->components()[i].get();
    actual = &out->typeInfo();
    return true;
  }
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
  TreeRefs<SceneObject> refs_;
};

}  // namespace

SceneObject* SceneBuilder::build(Engine& engine, const std::vector<const ObjectSpec*>& specs, SceneObject* parent,
                                 const std::string& file, std::vector<SceneObject*>* builtRoots,
                                 const Placement* place) {
  std::vector<SceneObject*> roots;
  std::vector<std::pair<SceneObject*, const ObjectSpec*>> order;  // file order
  auto make = [&](auto&& self, const ObjectSpec& s, SceneObject* p) -> SceneObject* {
    auto o = std::make_unique<SceneObject>(engine, s.name);
    SceneObject* raw = o.get();
    raw->creationIndex_ = engine.nextCreation_++;
    raw->setTag(s.tag);
    raw->layer_ = s.layer;
    raw->ownActive_ = s.active;
    raw->localPos_ = s.position;
    raw->localRot_ = Quat::euler(s.rotation);
    raw->localScale_ = s.scale;
    if (place && p == parent) {  // a placed root: world values, made local to its parent
      Vec3 pos = place->position.isFinite() ? place->position : Vec3{};
      Quat rot = place->rotation.normalized();
      raw->localPos_ = parent ? parent->toLocal(pos) : pos;
      raw->localRot_ = parent ? (parent->rotation().inverse() * rot).normalized() : rot;
    }
    engine.adopt(std::move(o));
    if (p) {
      raw->parent_ = p;
      p->children_.push_back(raw);
    }
    order.emplace_back(raw, &s);
    for (const auto& cs : s.components) {
      Component* c = engine.attach(*raw, cs.type->create(), *cs.type);
      c->enabled_ = cs.enabled;
    }
    for (const auto& ch : s.children) self(self, ch, raw);
    return raw;
  };
  for (const ObjectSpec* s : specs) roots.push_back(make(make, *s, parent));

  BuildReader reader(engine, roots);
  LoadReport problems;
  for (auto& [obj, spec] : order) {
    SceneObject* o = obj;
    for (std::size_t i = 0; i < spec->components.size(); ++i)
      readSettings(spec->components[i], o->components_[i].get(), reader, file, [o] { return o->path(); }, problems);
  }
  // Data read from files was validated by the same reader and never fails here; trees put
  // together in code can. No hook has run yet, so a faulty build goes without a trace but its lines.
  if (!problems.ok()) {
    for (const auto& p : problems.problems) engine.log_.error(p.str());
    for (SceneObject* r : roots) engine.destroyNow(r);
    if (builtRoots) builtRoots->clear();
    return nullptr;
  }
  for (auto& [obj, spec] : order) {
    obj->built_ = true;
    obj->active_ = obj->ownActive_ && (!obj->parent_ || obj->parent_->active_);
  }
  // Lifecycle in file order: every onCreate/onActivate now, starts at the next start phase.
  for (auto& [obj, spec] : order) {
    Ref<SceneObject> keep(obj);
    for (std::size_t i = 0; i < obj->components_.size() && keep; ++i) engine.refresh(*obj->components_[i]);
  }
  for (SceneObject* r : roots)
    if (Engine::isLive(r) && r->active()) engine.signals().raise(ActivityChanged{r});
  if (builtRoots) *builtRoots = roots;
  return roots.empty() ? nullptr : roots.front();
}

namespace {
std::size_t objectCount(const ObjectSpec& s) {
  std::size_t n = 1;
  for (const auto& c : s.children) n += objectCount(c);  // nesting is bounded by the reader
  return n;
}
}  // namespace

// The engine's copies of templates are built here, where object trees are read and built.
SceneObject* Engine::spawn(const Template& t, const Vec3& position, const Quat& rotation, SceneObject* parent) {
  if (t.empty()) {
    log_.error("spawn: empty template");
    return nullptr;
  }
  const std::size_t size = objectCount(*t.spec);
  if (liveObjects_ + size > options_.maxObjects) {
    if (!copiesRefused_)
      log_.error("spawn: " + std::to_string(options_.maxObjects) + " live objects reached; copies of \"" + t.name +
                 "\" and any other template are refused while the world is this full");
    copiesRefused_ = true;
    return nullptr;
  }
  copiesRefused_ = false;
  // The copy stands where it was asked for (in world space) before any of its
  // components hears of it, and what their hooks then do to it stays.
  SceneBuilder::Placement place{position, rotation};
  return SceneBuilder::build(*this, {t.spec.get()}, parent, "templates/" + t.name + ".json", nullptr, &place);
}

}  // namespace kalkan
