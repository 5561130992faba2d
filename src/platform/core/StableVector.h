#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace kalkan {

// A growing array whose elements never move: storage comes in fixed chunks of 2^Bits
// elements, so growing never copies what is there (no slow frame while a world fills up)
// and an element stays put while a callback running from inside it adds more. Elements of
// a chunk sit side by side, so a pass over all of them reads memory in order. A chunk's
// elements are made as they are added, not when it is allocated: a large chunk costs
// memory for the part in use only (the pages beyond are never written).
template <class T, unsigned Bits = 8>
class StableVector {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << Bits;

  StableVector() = default;
  StableVector(const StableVector&) = delete;
  StableVector& operator=(const StableVector&) = delete;
  ~StableVector() { clear(); }
  // Every element goes, and its storage with it.
  void clear() {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (std::size_t i = 0; i < size_; ++i) (*this)[i].~T();
    chunks_.clear();
    size_ = 0;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i >> Bits].get()[i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> Bits].get()[i & (kChunk - 1)]; }
  // The elements from index c * kChunk on, side by side (up to kChunk, as many as there are).
  T* chunk(std::size_t c) { return chunks_[c].get(); }
  // A new element at the end, value-initialised.
  T& emplace_back() {
    if ((size_ >> Bits) >= chunks_.size()) chunks_.emplace_back(std::allocator<T>().allocate(kChunk));
    T* t = ::new (static_cast<void*>(&chunks_[size_ >> Bits].get()[size_ & (kChunk - 1)])) T{};
    ++size_;
    return *t;
  }
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < size_; ++i) f((*this)[i]);
  }

 private:
  struct Release {
    void operator()(T* p) const { std::allocator<T>().deallocate(p, kChunk); }
  };
  std::vector<std::unique_ptr<T, Release>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace kalkan
