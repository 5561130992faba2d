#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kalkan {

class SaveStore;

enum class PrefType : std::uint8_t { Int = 0, Float = 1 };

// The plain preference store: named 32-bit integers and floats.
//
// Absent keys read as 0 / 0.0f. A key holds one type at a time, whichever was written last;
// reading it as the other type gives the default (getFloat of an int key is 0.0f, getInt of a
// float key is 0) while hasKey stays true. Writes are visible at once and reach disk on the
// next save of either store. Owned by a SaveStore, which must outlive every reference.
class Prefs {
 public:
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int getInt(std::string_view key) const;
  void setInt(std::string_view key, int value);
  float getFloat(std::string_view key) const;
  void setFloat(std::string_view key, float value);
  bool hasKey(std::string_view key) const;
  // Commits every pending write of both stores.
  void save();

 private:
  friend class SaveStore;
  explicit Prefs(SaveStore& owner) : owner_(owner) {}

  struct Slot {
    PrefType type = PrefType::Int;
    std::uint32_t bits = 0;  // the int, or the float's bit pattern
    bool dirty = false;
  };
  void write(std::string_view key, PrefType type, std::uint32_t bits);

  SaveStore& owner_;
  std::map<std::string, Slot, std::less<>> slots_;
  std::size_t dirty_ = 0;
};

}  // namespace kalkan
