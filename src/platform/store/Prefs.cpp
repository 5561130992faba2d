/*
 * Reads and writes typed preferences held as 32-bit patterns in slots, with floats kept bit for
 * bit. Both setters go through write(), which tracks unsaved changes until save() hands over to
 * the owner.
 */
#include "platform/store/Prefs.h"

#include <bit>

#include "platform/store/SaveStore.h"

namespace kalkan {

int Prefs::getInt(std::string_view key) const {
  auto it = slots_.find(key);
  // A key stored with another type reads as 0, just like a missing one; nothing is converted.
  if (it == slots_.end() || it->second.type != PrefType::Int) return 0;
  return static_cast<int>(it->second.bits);
}

float Prefs::getFloat(std::string_view key) const {
  auto it = slots_.find(key);
  if (it == slots_.end() || it->second.type != PrefType::Float) return 0.0f;
  return std::bit_cast<float>(it->second.bits);
}

bool Prefs::hasKey(std::string_view key) const { return slots_.find(key) != slots_.end(); }

void Prefs::setInt(std::string_view key, int value) {
  write(key, PrefType::Int, static_cast<std::uint32_t>(value));
}

void Prefs::setFloat(std::string_view key, float value) {
  write(key, PrefType::Float, std::bit_cast<std::uint32_t>(value));
}

void Prefs::write(std::string_view key, PrefType type, std::uint32_t bits) {
  auto it = slots_.find(key);
  // A new key skips the equality test, so storing 0 under it still counts as a change.
  if (it == slots_.end()) {
    it = slots_.emplace(std::string(key), Slot{}).first;
  } else if (it->second.type == type && it->second.bits == bits) {
    return;  // already stored or already pending
  }
  it->second.type = type;
  it->second.bits = bits;
  ++owner_.version_;
  // Counts a slot once however often it changes while dirty.
  if (!it->second.dirty) {
    it->second.dirty = true;
    ++dirty_;
  }
}

void Prefs::save() { owner_.save(); }

}  // namespace kalkan
