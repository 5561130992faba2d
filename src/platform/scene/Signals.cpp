#include "platform/scene/Signals.h"

#include <atomic>

namespace kalkan {

std::size_t Signals::nextType() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void Signals::forget(int id) {
  for (auto& list : byType_)
    for (Listener& l : list)
      if (l.id == id) {
        l.fn = nullptr;
        holes_ = true;
      }
  if (raising_ == 0 && holes_) compact();
}

void Signals::compact() {
  for (auto& list : byType_) std::erase_if(list, [](const Listener& l) { return !l.fn; });
  holes_ = false;
}

}  // namespace kalkan
