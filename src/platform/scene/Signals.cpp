/*
 * Keeps one listener list per event type and puts off changes to those lists' structure while a
 * raise is running.
 */
#include "platform/scene/Signals.h"

#include <atomic>

namespace kalkan {

std::size_t Signals::nextType() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void Signals::add(std::size_t type, Listener l) {
  if (type >= byType_.size()) byType_.resize(type + 1);
  byType_[type].push_back(std::move(l));
}

void Signals::forget(int id) {
  std::erase_if(adding_, [id](const auto& a) { return a.second.id == id; });
  for (auto& list : byType_)
    for (Listener& l : list)
      if (l.id == id) {
        // Emptied, not erased, because a raise further up the stack may be iterating this list;
        // settle() removes it later.
        l.fn = nullptr;
        holes_ = true;
      }
  if (raising_ == 0) settle();
}

void Signals::settle() {
  if (holes_)
    for (auto& list : byType_) std::erase_if(list, [](const Listener& l) { return !l.fn; });
  holes_ = false;
  for (auto& [type, l] : adding_) add(type, std::move(l));
  adding_.clear();
}

}  // namespace kalkan
