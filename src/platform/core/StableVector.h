#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace kalkan {

// A growing array whose elements never move: storage comes in fixed chunks of 2^Bits
// elements, so growing never copies what is there (no slow frame while a world fills up)
// and an element stays put while a callback running from inside it adds more. Elements of
// a chunk sit side by side, so a pass over all of them reads memory in order.
template <class T, unsigned Bits = 8>
class StableVector {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << Bits;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i >> Bits][i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> Bits][i & (kChunk - 1)]; }
  // A new element at the end, value-initialised (or reused from an earlier clear()).
  T& emplace_back() {
    if ((size_ >> Bits) >= chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
    T& t = (*this)[size_++];
    t = T{};
    return t;
  }
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < size_; ++i) f((*this)[i]);
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace kalkan
