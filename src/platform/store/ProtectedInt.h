#pragma once
#include <compare>
#include <cstdint>

namespace kalkan {

// An integer that never sits in memory as its plain value, so a memory scanner looking for
// "120 gold" finds nothing. Every set draws a fresh random mask. Arithmetic wraps at 32 bits
// (no undefined overflow), like the counters it stands in for.
class ProtectedInt {
 public:
  ProtectedInt() : ProtectedInt(0) {}
  ProtectedInt(int value) { set(value); }  // NOLINT: implicit so `ProtectedInt gold = 0;` reads naturally
  ProtectedInt(const ProtectedInt& other) : ProtectedInt(other.get()) {}
  ProtectedInt& operator=(const ProtectedInt& other) {
    set(other.get());
    return *this;
  }
  ProtectedInt& operator=(int value) {
    set(value);
    return *this;
  }

  int get() const { return static_cast<int>(masked_ ^ mask_); }
  void set(int value) {
    mask_ = freshMask();
    masked_ = static_cast<std::uint32_t>(value) ^ mask_;
  }

  ProtectedInt& operator+=(int delta) {
    set(static_cast<int>(static_cast<std::uint32_t>(get()) + static_cast<std::uint32_t>(delta)));
    return *this;
  }
  ProtectedInt& operator-=(int delta) {
    set(static_cast<int>(static_cast<std::uint32_t>(get()) - static_cast<std::uint32_t>(delta)));
    return *this;
  }
  ProtectedInt& operator++() { return *this += 1; }
  ProtectedInt& operator--() { return *this -= 1; }

  friend bool operator==(const ProtectedInt& a, const ProtectedInt& b) { return a.get() == b.get(); }
  friend bool operator==(const ProtectedInt& a, int b) { return a.get() == b; }
  friend std::strong_ordering operator<=>(const ProtectedInt& a, const ProtectedInt& b) { return a.get() <=> b.get(); }
  friend std::strong_ordering operator<=>(const ProtectedInt& a, int b) { return a.get() <=> b; }

  // The raw masked word, for tests that check the plain value is not what is stored.
  std::uint32_t maskedBits() const { return masked_; }

 private:
  static std::uint32_t freshMask();

  std::uint32_t mask_ = 0;
  std::uint32_t masked_ = 0;
};

}  // namespace kalkan
