#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace kalkan {

class Component;
class SceneObject;

// What happened in the game, for whoever watches it: a layer raises a plain struct, a
// listener asks for that type. Raising a type nobody listens for costs one index check.
// Listeners run inside the raise, in the order they were added; one may forget itself or
// another while it runs (a forgotten one is not called again), and one added while a raise
// runs joins when it ends, so no list grows under the listener being called.
class Signals {
 public:
  template <class E>
  int listen(std::function<void(const E&)> fn) {
    Listener l{++nextId_, [fn = std::move(fn)](const void* e) { fn(*static_cast<const E*>(e)); }};
    if (raising_) adding_.push_back({typeId<E>(), std::move(l)});
    else add(typeId<E>(), std::move(l));
    return nextId_;
  }
  void forget(int id);
  template <class E>
  void raise(const E& e) {
    const std::size_t t = typeId<E>();
    if (t >= byType_.size() || byType_[t].empty()) return;
    ++raising_;
    for (Listener& l : byType_[t])
      if (l.fn) l.fn(&e);
    if (--raising_ == 0 && (holes_ || !adding_.empty())) settle();
  }

 private:
  struct Listener {
    int id;
    std::function<void(const void*)> fn;
  };
  static std::size_t nextType();
  template <class E>
  static std::size_t typeId() {
    static const std::size_t id = nextType();
    return id;
  }
  void add(std::size_t type, Listener l);
  // After the outermost raise: forgotten listeners go, added ones join.
  void settle();

  std::vector<std::vector<Listener>> byType_;
  std::vector<std::pair<std::size_t, Listener>> adding_;
  int nextId_ = 0;
  int raising_ = 0;
  bool holes_ = false;
};

// Raised by the engine and by components; each names where it happened.
// A component's watched state moved on (a counter, a phase, a target): read it from there.
struct StateChanged {
  Component* source;
};
// A component has just run its onStart.
struct Started {
  Component* component;
};
// An object became active or inactive in its tree.
struct ActivityChanged {
  SceneObject* object;
};
// An object is about to be freed (its components have heard onDestroy).
struct ObjectGone {
  SceneObject* object;
};
// A scene's objects have all been created and activated.
struct SceneActivated {};

}  // namespace kalkan
