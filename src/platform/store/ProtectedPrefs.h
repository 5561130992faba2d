#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/store/ProtectedInt.h"

namespace kalkan {

class SaveStore;

// The protected preference store: integers only, masked in memory and authenticated on disk.
// A value whose check failed when the save was opened reads as absent (0, hasKey false) until
// the game writes the key again. Owned by a SaveStore, which must outlive every reference.
class ProtectedPrefs {
 public:
  ProtectedPrefs(const ProtectedPrefs&) = delete;
  ProtectedPrefs& operator=(const ProtectedPrefs&) = delete;

  int getInt(std::string_view key) const;
  void setInt(std::string_view key, int value);
  bool hasKey(std::string_view key) const;
  // Commits every pending write of both stores.
  void save();

 private:
  friend class SaveStore;
  explicit ProtectedPrefs(SaveStore& owner) : owner_(owner) {}

  struct Slot {
    ProtectedInt value;
    bool valid = true;
    bool dirty = false;
    bool unverifiedOnDisk = false;  // the row in the database failed its check
  };

  SaveStore& owner_;
  std::map<std::string, Slot, std::less<>> slots_;
  std::size_t dirty_ = 0;
};

}  // namespace kalkan
