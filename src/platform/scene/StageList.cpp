/*
 * Steps components through a list where leavers become holes, closed up after the pass so indices
 * hold during it.
 */
#include "platform/scene/StageList.h"

#include <algorithm>

#include "platform/scene/Component.h"

namespace kalkan {

void StageList::join(Component& c, int& slot, Step step) {
  if (slot >= 0) return;
  slot = static_cast<int>(members_.size());
  members_.push_back({&c, &slot, step});
}

void StageList::leave(int& slot) {
  if (slot < 0) return;
  members_[static_cast<std::size_t>(slot)].component = nullptr;
  slot = -1;
  holes_ = true;
}

void StageList::run() {
  for (std::size_t i = 0, n = members_.size(); i < n; ++i) {
    // Copied because a step that joins another component may reallocate members_.
    const Member m = members_[i];
    if (m.component && m.component->started()) m.step(*m.component);
  }
  if (!holes_) return;
  holes_ = false;
  std::erase_if(members_, [](const Member& m) { return !m.component; });
  // Erasing shifts members down; with old slots, leave() would clear the wrong one.
  for (std::size_t i = 0; i < members_.size(); ++i) *members_[i].slot = static_cast<int>(i);
}

}  // namespace kalkan
