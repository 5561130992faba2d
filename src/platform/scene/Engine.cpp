#include "platform/scene/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/reflect/Registry.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

Engine::Engine(const TypeRegistry& types, std::shared_ptr<const Content> content, SaveStore* store,
               EngineOptions options)
    : types_(types), content_(std::move(content)), options_(options), random_(options.seed) {
  log_.setEcho(options.echoLog);
  refReports_ = std::make_shared<RefReports>(RefReports{&log_});
  if (!store) {
    ownedStore_ = options.saveDir.empty() ? SaveStore::inMemory(log_) : SaveStore::openFolder(options.saveDir, log_);
    store = ownedStore_.get();
  }
  store_ = store;

  // The frame: the engine's own stages here, the modules' as they are made.
  onFrame(FrameStage::Starts, [this] { runStarts(); });
  onFrame(FrameStage::Update, [this] {
    for (std::size_t i = 0, n = updaters_.size(); i < n; ++i)
      if (Component* c = updaters_[i]) c->onUpdate();
  });
  onFrame(FrameStage::Scheduled, [this] { scheduler_.run(clock_.time()); });
  onFrame(FrameStage::Routines, [this] { routines_.run(clock_.time(), clock_.frameCount()); });
  onFrame(FrameStage::Tweens, [this] { tweens_.update(clock_.deltaTime()); });
  onFrame(FrameStage::AfterUpdate, [this] {
    for (std::size_t i = 0, n = afterUpdaters_.size(); i < n; ++i)
      if (Component* c = afterUpdaters_[i]) c->onAfterUpdate();
  });
  onFrame(FrameStage::Destruction, [this] {
    finishFrameDestruction();
    compactUpdateLists();
  });
  for (const ModuleMaker& m : types_.modules()) install(m.id, m.make(*this));
  types_.runResetHooks();
}

Engine::~Engine() {
  // Nothing timed runs again: routines, tweens (told they were killed) and scheduled
  // calls go at once, in bulk, rather than owner by owner below.
  routines_.clear();
  tweens_.killAll();
  scheduler_.clear();
  // Every component hears onDeactivate/onDestroy while the modules still exist.
  destroyRoots(/*keepSurvivors=*/false);
  objects_.clear();
  for (auto it = moduleOrder_.rbegin(); it != moduleOrder_.rend(); ++it) modules_[*it].reset();
  refReports_->log = nullptr;  // references kept beyond the engine report nothing
}

void Engine::install(std::size_t id, std::shared_ptr<void> module) {
  if (id >= modules_.size()) modules_.resize(id + 1);
  if (modules_[id]) return;
  modules_[id] = std::move(module);
  moduleOrder_.push_back(id);
}

void Engine::missingModule() {
  std::fputs("kalkan: an engine module was asked for that no registered layer installs\n", stderr);
  std::abort();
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
  raw->active_ = raw->ownActive_ && (!parent || parent->active_);
  if (raw->active_) signals_.raise(ActivityChanged{raw});
  return raw;
}

void Engine::adopt(std::unique_ptr<SceneObject> o) {
  o->slot_ = objects_.size();
  objects_.push_back(std::move(o));
  ++liveObjects_;
}

void Engine::compactObjects() {
  if (!objectHoles_) return;  // a frame where nothing went reads nothing
  objectHoles_ = false;
  std::size_t n = objects_.size();
  std::erase_if(objects_, [](const auto& p) { return !p; });
  if (objects_.size() == n) return;
  for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
}

Component* Engine::attach(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type) {
  c->object_ = &o;
  c->engine_ = this;
  c->type_ = &type;
  c->lifeToken()->reports = refReports_;
  c->indexOrder_ = nextAttach_++;
  Component* raw = c.get();
  o.components_.push_back(std::move(c));
  typeIndex_.add(*raw);
  return raw;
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
  o->notifyWatcher();
  markRetiring(*o);
  destroyQueue_.emplace_back(o);
}

void Engine::destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->lifeToken()->retiring = true;
  componentDestroyQueue_.emplace_back(c);
}

void Engine::markRetiring(SceneObject& o) {
  o.lifeToken()->retiring = true;
  for (auto& c : o.components_) c->lifeToken()->retiring = true;
  for (auto* k : o.children_) markRetiring(*k);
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
    if (k && k->parent_ == o) destroyNow(k.tryGet());
  if (!keep) return;
  o->destroyPending_ = true;
  o->tearingDown_ = true;  // from here nothing re-enables or adds components to it
  // By index: a hook may still add to the list before the flag is seen.
  for (std::size_t i = 0; i < o->components_.size(); ++i) disable(*o->components_[i]);
  for (std::size_t i = 0; i < o->components_.size(); ++i) retire(*o->components_[i]);
  // Children a hook put under it go with it.
  while (!o->children_.empty()) destroyNow(o->children_.back());
  tweens_.killTarget(o);
  if (o->parent_) std::erase(o->parent_->children_, o);
  for (auto* k : o->children_) {
    k->parent_ = nullptr;
    k->moved();
  }
  o->children_.clear();
  o->parent_ = nullptr;
  signals_.raise(ObjectGone{o});
  // Referred to from elsewhere (beyond `keep` and itself): a reference that needs it later says what it was.
  if (o->lifeToken().use_count() > 2) o->lifeToken()->gone = o->path();
  objects_[o->slot_].reset();  // frees now; the list is compacted at the end of the frame
  objectHoles_ = true;
  --liveObjects_;
}

void Engine::destroyComponentNow(Component* c) {
  if (!c || c->destroying_) return;
  disable(*c);
  retire(*c);
  auto& list = c->object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void Engine::disable(Component& c) {
  if (!c.active_) return;
  c.active_ = false;
  removeFromUpdateLists(c);
  c.onDeactivate();
}

// The one way a component goes: its destroy hook, then everything timed it owns.
void Engine::retire(Component& c) {
  if (c.destroying_) return;
  c.destroying_ = true;
  if (c.lifeToken().use_count() > 1) c.lifeToken()->gone = c.object_->path() + "#" + c.type_->name;
  typeIndex_.remove(c);
  if (c.created_) c.onDestroy();
  scheduler_.cancelAll(&c);
  routines_.stopAll(&c);
  tweens_.killTarget(&c);
}

void Engine::destroyRoots(bool keepSurvivors) {
  // Hooks may create objects while the old ones go: sweep again until none is left.
  for (int pass = 0; pass < 16; ++pass) {
    std::vector<Ref<SceneObject>> roots;
    for (auto& o : objects_)
      if (o && !o->parent_ && !(keepSurvivors && o->persistent_)) roots.emplace_back(o.get());
    if (roots.empty()) break;
    for (auto& r : roots)
      if (r && !r->parent_) destroyNow(r.tryGet());
  }
  // Destroy requests made by those hooks, survivors included, are honoured now.
  while (!destroyQueue_.empty()) {
    auto queued = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& q : queued)
      if (q) destroyNow(q.tryGet());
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
      o->notifyWatcher();
      destroyQueue_.push_back(o);
    }
  }
  // Destruction may queue more (an onDestroy destroying another object): drain it all.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& c : comps)
      if (c) destroyComponentNow(c.tryGet());
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& o : objs)
      if (o) destroyNow(o.tryGet());
  }
  compactObjects();
}

// ---- lifecycle -------------------------------------------------------------------

void Engine::refresh(Component& c) {
  SceneObject& o = *c.object_;
  if (c.destroying_ || !o.built_ || o.tearingDown_) return;
  if (o.active_ && !c.created_) {
    c.created_ = true;
    c.onCreate();
    if (c.destroying_) return;
  }
  bool want = o.active_ && c.enabled_ && c.created_;
  if (want && !c.active_) {
    c.active_ = true;
    c.onActivate();
    if (!c.started_)
      pendingStart_.emplace_back(&c);
    else if (c.active_)
      addToUpdateLists(c);
  } else if (!want && c.active_) {
    c.active_ = false;
    removeFromUpdateLists(c);
    c.onDeactivate();
  }
}

void Engine::refreshTree(SceneObject& root) {
  bool parentActive = !root.parent_ || root.parent_->active_;
  // Flags of the whole subtree first, so every hook below already sees its children's
  // state; then the hooks, in tree order.
  std::vector<Ref<SceneObject>> changed;
  auto mark = [&](auto&& self, SceneObject& o, bool parentOn) -> void {
    bool now = o.ownActive_ && parentOn;
    if (now != o.active_) {
      o.active_ = now;
      if (!now)
        for (auto& c : o.components_) routines_.stopAll(c.get());  // deactivation ends routines for good
      if (o.built_) changed.emplace_back(&o);
    }
    for (auto* k : o.children_) self(self, *k, now);
  };
  mark(mark, root, parentActive);
  for (auto& r : changed)
    for (std::size_t i = 0; r && i < r->components_.size(); ++i) refresh(*r->components_[i]);
  for (auto& r : changed)
    if (r) signals_.raise(ActivityChanged{r.tryGet()});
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
  if (c.type_->hasAfterUpdate && c.afterSlot_ < 0) place(afterUpdaters_, c.afterSlot_, c.afterHome_);
}

void Engine::removeFromUpdateLists(Component& c) {
  c.updateHome_ = c.updateSlot_;
  c.afterHome_ = c.afterSlot_;
  c.homeEpoch_ = listEpoch_;
  if (c.updateSlot_ >= 0) {
    updaters_[static_cast<std::size_t>(c.updateSlot_)] = nullptr;
    c.updateSlot_ = -1;
    updateHoles_ = true;
  }
  if (c.afterSlot_ >= 0) {
    afterUpdaters_[static_cast<std::size_t>(c.afterSlot_)] = nullptr;
    c.afterSlot_ = -1;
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
  compact(afterUpdaters_, &Component::afterSlot_);
}

void Engine::runStarts() {
  // Starts may create objects whose components start in the same pass.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : batch) {
      Component* c = r.tryGet();
      if (!c || c->started_ || !c->active_ || c->destroying_) continue;
      c->started_ = true;
      c->onStart();
      signals_.raise(Started{c});
      if (c->active_ && !c->destroying_) addToUpdateLists(*c);
    }
  }
}

// ---- frame -----------------------------------------------------------------------

void Engine::step(float unscaledDt) {
  clock_.advance(unscaledDt);
  for (const auto& stage : stages_)
    for (std::size_t i = 0; i < stage.size(); ++i) stage[i]();
}

void Engine::runFor(float seconds) {
  // Stops at the frame nearest the end, so a run of N steps' length runs N steps.
  double end = clock_.realTime() + seconds - options_.frameStep * 0.5;
  while (clock_.realTime() < end) step();
}

// ---- searches --------------------------------------------------------------------

SceneObject* Engine::findAny(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (auto& o : objects_) {
    if (!isLive(o.get()) || o->parent_ || o->name_ != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    if (SceneObject* c = o->findChild(path.substr(slash + 1))) return c;
  }
  return nullptr;
}

SceneObject* Engine::findActive(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    SceneObject* o = findAny(nameOrPath);
    return o && o->active_ ? o : nullptr;
  }
  for (auto& o : objects_)
    if (isLive(o.get()) && o->active_ && o->name_ == nameOrPath) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Engine::findWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (isLive(o.get()) && o->active_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

SceneObject* Engine::findWithTagFirst(std::string_view tag) const {
  for (auto& o : objects_)
    if (isLive(o.get()) && o->active_ && o->tag_ == tag) return o.get();
  return nullptr;
}

SceneObject* Engine::findNearestWithTag(std::string_view tag, const Vec3& point, float maxDistance) {
  return tags_.nearest(objects_, tag, point, maxDistance);
}

std::vector<SceneObject*> Engine::roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (isLive(o.get()) && !o->parent_) out.push_back(o.get());
  return out;
}

}  // namespace kalkan
