#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/reflect/Types.h"

namespace kalkan {

// One call bound in the scene data: an operation of a component, or SetActive of an
// object. A call whose target has gone is skipped.
struct PersistentCall {
  Ref<Component> target;
  const OpInfo* op = nullptr;
  Ref<SceneObject> objectTarget;  // for "path.SetActive"
  bool hasArg = false;            // a fixed argument from the data; else the event's own
  Arg arg;
  std::string label;              // "path#Type.Op", for messages

  // Defined with the object store (scene/Reflection.cpp): it reaches the target's object.
  void call(const Arg& dynamicArg) const;
};

// Editor-bound event: the calls set in the scene data, then the listeners added in
// code, in the order they were added. Takes no argument or one.
template <class... A>
class EventOf {
  static_assert(sizeof...(A) <= 1, "events carry at most one argument");

 public:
  using Listener = std::function<void(A...)>;

  int addListener(Listener l) {
    listeners_.push_back({++nextId_, std::move(l)});
    return nextId_;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
  }
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  void invoke(A... a) const {
    Arg dyn = toArg(a...);
    // Copies: a call may add or remove listeners or rebind the event.
    auto calls = calls_;
    for (const auto& c : calls) c.call(dyn);
    auto ls = listeners_;
    for (auto& [id, l] : ls) l(a...);
  }

  std::vector<PersistentCall>& calls() { return calls_; }
  const std::vector<PersistentCall>& calls() const { return calls_; }

 private:
  static Arg toArg() { return {}; }
  template <class T>
  static Arg toArg(const T& v) {
    if constexpr (std::is_same_v<T, SceneObject*>) return Ref<SceneObject>(v);
    else if constexpr (std::is_pointer_v<T>) return Ref<Component>(v);
    else return Arg(v);
  }

  std::vector<PersistentCall> calls_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 0;
};

using Event = EventOf<>;

}  // namespace kalkan
