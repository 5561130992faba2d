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
// another while it runs (a forgotten one is not called again).
class Signals {
 public:
  template <class E>
  int listen(std::function<void(const E&)> fn) {
    const std::size_t t = typeId<E>();
    if (t >= byType_.size()) byType_.resize(t + 1);
    byType_[t].push_back({++nextId_, [fn = std::move(fn)](const void* e) { fn(*static_cast<const E*>(e)); }});
    return nextId_;
  }
  void forget(int id);
  template <class E>
  void raise(const E& e) {
    const std::size_t t = typeId<E>();
    if (t >= byType_.size() || byType_[t].empty()) return;
    ++raising_;
    // By index: a listener may add another, which hears the next raise.
    for (std::size_t i = 0, n = byType_[t].size(); i < n; ++i)
      if (byType_[t][i].fn) byType_[t][i].fn(&e);
    if (--raising_ == 0 && holes_) compact();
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
  void compact();

  std::vector<std::vector<Listener>> byType_;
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
