#include "platform/scene/Engine.h"

#include <algorithm>
#include <map>

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Content.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Screen.h"

namespace kalkan {

Engine::Engine(const TypeRegistry& types, std::shared_ptr<const Content> content, SaveStore* store,
               EngineOptions options)
    : types_(types), content_(std::move(content)), options_(options), random_(options.seed) {
  log_.setEcho(options.echoLog);
  if (!content_) content_ = Content::empty(types_);
  if (!store) {
    ownedStore_ = options.saveDir.empty() ? SaveStore::inMemory(log_) : SaveStore::openFolder(options.saveDir, log_);
    store = ownedStore_.get();
  }
  store_ = store;
  tweens_ = std::make_unique<Tweens>(*this);
  physics_ = std::make_unique<Physics>(*this);
  input_ = std::make_unique<Input>();
  screen_ = std::make_unique<Screen>();
  services_ = std::make_unique<Services>(clock_, log_);
  scenes_ = std::make_unique<SceneManager>(*this);
  types_.runResetHooks();
}

Engine::~Engine() {
  // Every component hears onDisable/onDestroy while the modules still exist.
  destroyRoots(/*keepSurvivors=*/false);
  objects_.clear();
}

Prefs& Engine::prefs() { return store_->prefs(); }
ProtectedPrefs& Engine::protectedPrefs() { return store_->protectedPrefs(); }

// ---- objects ---------------------------------------------------------------------

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  o->creationIndex_ = nextCreation_++;
  o->built_ = true;
  SceneObject* raw = o.get();
  adopt(std::move(o));
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  raw->activeInHierarchy_ = raw->activeSelf_ && (!parent || parent->activeInHierarchy_);
  return raw;
}

void Engine::adopt(std::unique_ptr<SceneObject> o) {
  o->slot_ = objects_.size();
  objects_.push_back(std::move(o));
}

void Engine::compactObjects() {
  std::size_t n = objects_.size();
  std::erase_if(objects_, [](const auto& p) { return !p; });
  if (objects_.size() == n) return;
  for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
}

Component* Engine::attach(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type) {
  c->object_ = &o;
  c->type_ = &type;
  Component* raw = c.get();
  o.components_.push_back(std::move(c));
  return raw;
}

namespace {

// Resolves the references of one build (a scene or a template copy) to the objects
// it has just created.
class BuildReader : public FieldReader {
 public:
  BuildReader(Engine& engine, const std::vector<SceneObject*>& roots)
      : FieldReader(engine.types()), engine_(engine) {
    for (auto* r : roots) index(r, "");
  }
  bool validating() const override { return false; }
  bool object(std::string_view path, SceneObject*& out, std::string& err) override {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) {
      err = "no object at path \"" + std::string(path) + "\"";
      return false;
    }
    out = it->second;
    return true;
  }
  bool component(std::string_view ref, const TypeInfo& want, Component*& out, const TypeInfo*& actual,
                 std::string& err) override {
    auto hash = ref.find('#');
    std::string_view path = ref.substr(0, hash);
    const TypeInfo* named = hash == std::string_view::npos ? nullptr : registry.find(ref.substr(hash + 1));
    SceneObject* o = nullptr;
    if (!object(path, o, err)) return false;
    for (auto& c : o->components())
      if (c->typeInfo().isA(want) && (!named || c->typeInfo().isA(*named))) {
        out = c.get();
        actual = &c->typeInfo();
        return true;
      }
    err = "object \"" + std::string(path) + "\" has no such component";
    return false;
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
  void index(SceneObject* o, const std::string& parent) {
    std::string p = parent.empty() ? o->name() : parent + "/" + o->name();
    byPath_.emplace(p, o);
    for (auto* c : o->children()) index(c, p);
  }
  Engine& engine_;
  std::map<std::string, SceneObject*, std::less<>> byPath_;
};

}  // namespace

SceneObject* Engine::build(const std::vector<const ObjectSpec*>& specs, SceneObject* parent, const std::string& file,
                           std::vector<SceneObject*>* builtRoots, const Placement* place) {
  std::vector<SceneObject*> roots;
  std::vector<std::pair<SceneObject*, const ObjectSpec*>> order;  // file order
  auto make = [&](auto&& self, const ObjectSpec& s, SceneObject* p) -> SceneObject* {
    auto o = std::make_unique<SceneObject>(*this, s.name);
    SceneObject* raw = o.get();
    raw->creationIndex_ = nextCreation_++;
    raw->tag_ = s.tag;
    raw->layer_ = s.layer;
    raw->activeSelf_ = s.active;
    raw->localPos_ = s.position;
    raw->localRot_ = Quat::euler(s.rotation);
    raw->localScale_ = s.scale;
    if (place && p == parent) {  // a placed root: world values, made local to its parent
      Vec3 pos = place->position.isFinite() ? place->position : Vec3{};
      Quat rot = place->rotation.normalized();
      raw->localPos_ = parent ? parent->inverseTransformPoint(pos) : pos;
      raw->localRot_ = parent ? (parent->rotation().inverse() * rot).normalized() : rot;
    }
    adopt(std::move(o));
    if (p) {
      raw->parent_ = p;
      p->children_.push_back(raw);
    }
    order.emplace_back(raw, &s);
    for (const auto& cs : s.components) {
      Component* c = attach(*raw, cs.type->create(), *cs.type);
      c->enabled_ = cs.enabled;
    }
    for (const auto& ch : s.children) self(self, ch, raw);
    return raw;
  };
  for (const ObjectSpec* s : specs) roots.push_back(make(make, *s, parent));

  BuildReader reader(*this, roots);
  for (auto& [obj, spec] : order) {
    for (std::size_t i = 0; i < spec->components.size(); ++i) {
      const ComponentSpec& cs = spec->components[i];
      Component* c = obj->components_[i].get();
      for (auto it = cs.data.begin(); it != cs.data.end(); ++it) {
        const FieldInfo* f = cs.type->field(it.key());
        std::string err;
        // Validated already; a failure here means the data changed under us.
        if (f && !f->read(c, it.value(), reader, err))
          log_.error(file + ": object \"" + obj->path() + "\": component " + cs.type->name + ": field \"" +
                     it.key() + "\": " + err);
      }
    }
  }
  for (auto& [obj, spec] : order) {
    obj->built_ = true;
    obj->activeInHierarchy_ = obj->activeSelf_ && (!obj->parent_ || obj->parent_->activeInHierarchy_);
  }
  // Lifecycle in file order: every onCreate/onEnable now, starts at the next start phase.
  for (auto& [obj, spec] : order) {
    Ref<SceneObject> keep(obj);
    for (std::size_t i = 0; i < obj->components_.size() && keep; ++i) refresh(*obj->components_[i]);
  }
  if (builtRoots) *builtRoots = roots;
  return roots.empty() ? nullptr : roots.front();
}

SceneObject* Engine::spawn(const Template& t, const Vec3& position, const Quat& rotation, SceneObject* parent) {
  if (t.empty()) {
    log_.error("spawn: empty template");
    return nullptr;
  }
  // The copy stands where it was asked for (in world space) before any of its
  // components hears of it, and what their hooks then do to it stays.
  Placement place{position, rotation};
  return build({t.spec.get()}, parent, "templates/" + t.name + ".json", nullptr, &place);
}

void Engine::destroy(SceneObject* o, float delay) {
  if (!o || o->destroyPending_) return;
  if (!std::isfinite(delay)) {
    log_.warning("destroy: delay is not a finite number of seconds; \"" + o->path() + "\" stays");
    return;
  }
  if (delay > 0.0f && std::isfinite(delay)) {
    delayedDestroy_.push_back({clock_.time() + delay, Ref<SceneObject>(o)});
    std::push_heap(delayedDestroy_.begin(), delayedDestroy_.end(),
                   [](const DelayedDestroy& a, const DelayedDestroy& b) { return a.due > b.due; });
    return;
  }
  o->destroyPending_ = true;
  destroyQueue_.emplace_back(o);
}

void Engine::destroy(Component* c) {
  if (!c || c->destroying_) return;
  componentDestroyQueue_.emplace_back(c);
}

void Engine::keepAcrossLoads(SceneObject* o) {
  if (!o) return;
  while (o->parent_) o = o->parent_;  // survival is a property of a whole tree
  o->persistent_ = true;
}

void Engine::destroyNow(SceneObject* o) {
  Ref<SceneObject> keep(o);
  // Children first. Hooks may reparent or destroy any of them, so they are held checked
  // and skipped once they are gone or no longer ours.
  std::vector<Ref<SceneObject>> kids(o->children_.begin(), o->children_.end());
  for (auto& k : kids)
    if (k && k->parent_ == o) destroyNow(k.get());
  if (!keep) return;
  o->destroyPending_ = true;
  o->tearingDown_ = true;  // from here nothing re-enables or adds components to it
  // By index: a hook may still add to the list before the flag is seen.
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component& c = *o->components_[i];
    if (c.active_) {
      c.active_ = false;
      removeFromUpdateLists(c);
      c.onDisable();
    }
  }
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component& c = *o->components_[i];
    if (c.destroying_) continue;
    c.destroying_ = true;
    if (c.created_) c.onDestroy();
    scheduler_.cancelAll(c);
    routines_.stopAll(c);
    tweens_->killTarget(&c);
  }
  // Children a hook put under it go with it.
  while (!o->children_.empty()) destroyNow(o->children_.back());
  tweens_->killTarget(o);
  if (o->parent_) std::erase(o->parent_->children_, o);
  for (auto* k : o->children_) k->parent_ = nullptr;
  o->children_.clear();
  o->parent_ = nullptr;
  objects_[o->slot_].reset();  // frees now; the list is compacted at the end of the frame
}

void Engine::destroyComponentNow(Component* c) {
  if (!c || c->destroying_) return;
  if (c->active_) {
    c->active_ = false;
    removeFromUpdateLists(*c);
    c->onDisable();
  }
  c->destroying_ = true;
  if (c->created_) c->onDestroy();
  scheduler_.cancelAll(*c);
  routines_.stopAll(*c);
  tweens_->killTarget(c);
  auto& list = c->object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void Engine::destroyRoots(bool keepSurvivors) {
  // Hooks may create objects while the old ones go: sweep again until none is left.
  for (int pass = 0; pass < 16; ++pass) {
    std::vector<Ref<SceneObject>> roots;
    for (auto& o : objects_)
      if (o && !o->parent_ && !(keepSurvivors && o->persistent_)) roots.emplace_back(o.get());
    if (roots.empty()) break;
    for (auto& r : roots)
      if (r && !r->parent_) destroyNow(r.get());
  }
  // Destroy requests made by those hooks, survivors included, are honoured now.
  while (!destroyQueue_.empty()) {
    auto queued = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& q : queued)
      if (q) destroyNow(q.get());
  }
}

void Engine::destroySceneObjects() {
  destroyRoots(/*keepSurvivors=*/true);
  compactObjects();
  compactUpdateLists();
}

void Engine::finishFrameDestruction() {
  auto cmp = [](const DelayedDestroy& a, const DelayedDestroy& b) { return a.due > b.due; };
  while (!delayedDestroy_.empty() && delayedDestroy_.front().due <= clock_.time() + kTimeEpsilon) {
    std::pop_heap(delayedDestroy_.begin(), delayedDestroy_.end(), cmp);
    Ref<SceneObject> o = delayedDestroy_.back().object;
    delayedDestroy_.pop_back();
    if (o) {
      o->destroyPending_ = true;
      destroyQueue_.push_back(o);
    }
  }
  // Destruction may queue more (an onDestroy destroying another object): drain it all.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& c : comps)
      if (c) destroyComponentNow(c.get());
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& o : objs)
      if (o) destroyNow(o.get());
  }
  compactObjects();
}

// ---- lifecycle -------------------------------------------------------------------

void Engine::refresh(Component& c) {
  SceneObject& o = *c.object_;
  if (c.destroying_ || !o.built_ || o.tearingDown_) return;
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    c.onCreate();
    if (c.destroying_) return;
  }
  bool want = o.activeInHierarchy_ && c.enabled_ && c.created_;
  if (want && !c.active_) {
    c.active_ = true;
    c.onEnable();
    if (!c.started_)
      pendingStart_.emplace_back(&c);
    else if (c.active_)
      addToUpdateLists(c);
  } else if (!want && c.active_) {
    c.active_ = false;
    removeFromUpdateLists(c);
    c.onDisable();
  }
}

void Engine::refreshTree(SceneObject& root) {
  bool parentActive = !root.parent_ || root.parent_->activeInHierarchy_;
  // Flags of the whole subtree first, so every hook below already sees its children's
  // state; then the hooks, in tree order.
  std::vector<Ref<SceneObject>> changed;
  auto mark = [&](auto&& self, SceneObject& o, bool parentOn) -> void {
    bool now = o.activeSelf_ && parentOn;
    if (now != o.activeInHierarchy_) {
      o.activeInHierarchy_ = now;
      if (!now)
        for (auto& c : o.components_) routines_.stopAll(*c);  // deactivation ends routines for good
      if (o.built_) changed.emplace_back(&o);
    }
    for (auto* k : o.children_) self(self, *k, now);
  };
  mark(mark, root, parentActive);
  for (auto& r : changed)
    for (std::size_t i = 0; r && i < r->components_.size(); ++i) refresh(*r->components_[i]);
}

void Engine::addToUpdateLists(Component& c) {
  // A component back within the same frame takes its old place (still a hole until the
  // end of the frame), so it keeps its turn and its order.
  auto place = [&](std::vector<Component*>& list, int& slot, int home) {
    if (home >= 0 && c.homeEpoch_ == listEpoch_ && static_cast<std::size_t>(home) < list.size() &&
        !list[static_cast<std::size_t>(home)]) {
      list[static_cast<std::size_t>(home)] = &c;
      slot = home;
    } else {
      slot = static_cast<int>(list.size());
      list.push_back(&c);
    }
  };
  if (c.type_->hasUpdate && c.updateSlot_ < 0) place(updaters_, c.updateSlot_, c.updateHome_);
  if (c.type_->hasLateUpdate && c.lateSlot_ < 0) place(lateUpdaters_, c.lateSlot_, c.lateHome_);
}

void Engine::removeFromUpdateLists(Component& c) {
  c.updateHome_ = c.updateSlot_;
  c.lateHome_ = c.lateSlot_;
  c.homeEpoch_ = listEpoch_;
  if (c.updateSlot_ >= 0) {
    updaters_[static_cast<std::size_t>(c.updateSlot_)] = nullptr;
    c.updateSlot_ = -1;
    updateHoles_ = true;
  }
  if (c.lateSlot_ >= 0) {
    lateUpdaters_[static_cast<std::size_t>(c.lateSlot_)] = nullptr;
    c.lateSlot_ = -1;
    updateHoles_ = true;
  }
}

void Engine::compactUpdateLists() {
  if (!updateHoles_) return;
  updateHoles_ = false;
  ++listEpoch_;  // old places are gone
  auto compact = [](std::vector<Component*>& v, int Component::*slot) {
    std::erase(v, nullptr);
    for (std::size_t i = 0; i < v.size(); ++i) v[i]->*slot = static_cast<int>(i);
  };
  compact(updaters_, &Component::updateSlot_);
  compact(lateUpdaters_, &Component::lateSlot_);
}

void Engine::runStarts() {
  // Starts may create objects whose components start in the same pass.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      if (!c || c->started_ || !c->active_ || c->destroying_) continue;
      c->started_ = true;
      c->onStart();
      if (c->active_ && !c->destroying_) addToUpdateLists(*c);
    }
  }
}

// ---- frame -----------------------------------------------------------------------

void Engine::step(float unscaledDt) {
  clock_.advance(unscaledDt);
  scenes_->applyPending();
  runStarts();

  // Physics owes one fixed step per fixed length of scaled time.
  fixedAccumulator_ += clock_.deltaTime();
  const float fixed = clock_.fixedDeltaTime();
  int guard = 0;
  while (fixedAccumulator_ + 1e-7 >= fixed && guard++ < 50) {
    fixedAccumulator_ -= fixed;
    physics_->step(fixed);
  }
  if (guard >= 50) fixedAccumulator_ = 0;  // a huge frame: drop the debt, don't spiral

  for (std::size_t i = 0, n = updaters_.size(); i < n; ++i)
    if (Component* c = updaters_[i]) c->onUpdate();

  scheduler_.run(clock_.time());
  routines_.run(clock_.time(), clock_.frameCount());
  tweens_->update(clock_.deltaTime());

  for (std::size_t i = 0, n = lateUpdaters_.size(); i < n; ++i)
    if (Component* c = lateUpdaters_[i]) c->onLateUpdate();

  finishFrameDestruction();
  compactUpdateLists();
  scenes_->progressLoads(clock_.unscaledDeltaTime());
  input_->endFrame();
}

void Engine::runFor(float seconds) {
  // Stops at the frame nearest the end, so a run of N steps' length runs N steps.
  double end = clock_.unscaledTime() + seconds - options_.frameStep * 0.5;
  while (clock_.unscaledTime() < end) step();
}

// ---- searches --------------------------------------------------------------------

SceneObject* Engine::findByPath(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (auto& o : objects_) {
    if (!o || o->parent_ || o->destroyPending_ || o->name_ != rootName || !o->built_) continue;
    if (slash == std::string_view::npos) return o.get();
    if (SceneObject* c = o->findChild(path.substr(slash + 1))) return c;
  }
  return nullptr;
}

SceneObject* Engine::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    SceneObject* o = findByPath(nameOrPath);
    return o && o->activeInHierarchy_ ? o : nullptr;
  }
  for (auto& o : objects_)
    if (o && o->built_ && !o->destroyPending_ && o->activeInHierarchy_ && o->name_ == nameOrPath) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Engine::findWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && o->built_ && !o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

SceneObject* Engine::findWithTagFirst(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && o->built_ && !o->destroyPending_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Engine::roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && !o->parent_ && o->built_ && !o->destroyPending_) out.push_back(o.get());
  return out;
}

}  // namespace kalkan
