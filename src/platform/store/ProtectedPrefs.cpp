/*
 * Holds protected integers in memory and marks changed ones dirty for the owning SaveStore's next
 * save.
 */
#include "platform/store/ProtectedPrefs.h"

#include "platform/store/SaveStore.h"

namespace kalkan {

int ProtectedPrefs::getInt(std::string_view key) const {
  auto it = slots_.find(key);
  if (it == slots_.end() || !it->second.valid) return 0;
  return it->second.value.get();
}

bool ProtectedPrefs::hasKey(std::string_view key) const {
  auto it = slots_.find(key);
  return it != slots_.end() && it->second.valid;
}

void ProtectedPrefs::setInt(std::string_view key, int value) {
  auto it = slots_.find(key);
  if (it == slots_.end()) {
    it = slots_.emplace(std::string(key), Slot{}).first;
  } else if (it->second.valid && it->second.value == value) {
    // A slot that failed its check holds 0, so without the valid test writing 0 would leave it
    // absent.
    return;
  }
  it->second.value = value;
  it->second.valid = true;
  ++owner_.version_;
  // Counts slots, not writes: two changes to one key before a save add 1.
  if (!it->second.dirty) {
    it->second.dirty = true;
    ++dirty_;
  }
}

void ProtectedPrefs::save() { owner_.save(); }

}  // namespace kalkan
