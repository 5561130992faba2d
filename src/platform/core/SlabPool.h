#pragma once
#include <atomic>
#include <cstddef>

namespace kalkan {

// Blocks of one size carved out of 64 KB slabs, so that objects made one after another
// sit one after another in memory and a walk over them streams instead of chasing the
// heap. A block of 64 bytes or more is aligned to 64, a smaller one to 16. A slab that empties goes back to the system,
// except the last one kept for the next burst. Shared by every thread.
//
// Made for pools that last as long as the program (a static made at compile time, never
// torn down): its destruction gives nothing back.
//
// Under AddressSanitizer every block is its own allocation, so a use after free is still
// caught.
class SlabPool {
 public:
  static constexpr std::size_t kSlabBytes = 64 * 1024;
  static constexpr std::size_t kAlign = 64;
  static constexpr std::size_t kHeader = 64;  // a slab's own bookkeeping, before its blocks

  constexpr explicit SlabPool(std::size_t blockSize)
      : blockSize_(roundUp(blockSize ? blockSize : 1)), perSlab_((kSlabBytes - kHeader) / blockSize_) {}
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;

  void* take();
  void give(void* block);

  std::size_t blockSize() const { return blockSize_; }
  // Blocks handed out and not yet given back.
  std::size_t live() const;

 private:
  struct Slab;
  struct FreeBlock {
    FreeBlock* next;
  };
  class Lock;
  static constexpr std::size_t roundUp(std::size_t n) {
    const std::size_t to = n < kAlign ? 16 : kAlign;
    return (n + to - 1) / to * to;
  }
  Slab* slabOf(void* block) const;
  void unlink(Slab* s);
  void linkFront(Slab* s);

  std::size_t blockSize_;
  std::size_t perSlab_;
  mutable std::atomic<bool> held_{false};
  Slab* open_ = nullptr;  // slabs with a free block; the first serves take()
  Slab* spare_ = nullptr;  // one empty slab kept back
  std::size_t live_ = 0;
};

// Blocks of any size for types of many sizes that live side by side (components): up to
// 1 KB from a pool per size class (16 bytes apart below 64, 64 apart above), larger from
// the heap. The size given back must be
// the size taken, as a sized delete of the dynamic type passes it.
void* takeSized(std::size_t size);
void giveSized(void* block, std::size_t size);

// An allocator over those pools, for what is made and dropped by the thousand a frame
// (a tween's shared status, its target's entry).
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(takeSized(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { giveSized(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
};

}  // namespace kalkan
