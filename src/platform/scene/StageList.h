#pragma once
#include <vector>

namespace kalkan {

class Component;

// Components that a layer steps in a frame stage of its own (the crowd's agents, the
// animators) rather than in onUpdate. Members join while enabled and leave when disabled;
// each is stepped, in joining order, every frame once it has started, as onUpdate would
// be. Members that join during a pass wait for the next; members that leave are skipped.
class StageList {
 public:
  using Step = void (*)(Component&);
  // `slot` is the member's own record of its place (-1 when out).
  void join(Component& c, int& slot, Step step);
  void leave(int& slot);
  void run();
  bool empty() const { return members_.empty(); }

 private:
  struct Member {
    Component* component;
    int* slot;
    Step step;
  };
  std::vector<Member> members_;
  bool holes_ = false;
};

}  // namespace kalkan
