#include "platform/core/SlabPool.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define KALKAN_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALKAN_POOL_BYPASS 1
#endif
#endif

namespace kalkan {

struct SlabPool::Slab {
  FreeBlock* free = nullptr;  // given back, reused first
  Slab* prev = nullptr;
  Slab* next = nullptr;
  std::size_t live = 0;
  std::size_t carved = 0;  // blocks ever handed out from the untouched tail
  std::size_t size = 0;
  bool open = false;  // linked in open_
  char* block(std::size_t i) { return reinterpret_cast<char*>(this) + kHeader + i * size; }
};

// Held for a few instructions at a time: a spin, not a sleep.
class SlabPool::Lock {
 public:
  explicit Lock(const SlabPool& p) : held_(p.held_) {
    while (held_.exchange(true, std::memory_order_acquire))
      while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool>& held_;
};

std::size_t SlabPool::live() const {
  Lock lock(*this);
  return live_;
}

SlabPool::Slab* SlabPool::slabOf(void* block) const {
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kSlabBytes} - 1));
}

void SlabPool::unlink(Slab* s) {
  if (s->prev) s->prev->next = s->next;
  else open_ = s->next;
  if (s->next) s->next->prev = s->prev;
  s->prev = s->next = nullptr;
  s->open = false;
}

void SlabPool::linkFront(Slab* s) {
  s->prev = nullptr;
  s->next = open_;
  if (open_) open_->prev = s;
  open_ = s;
  s->open = true;
}

void* SlabPool::take() {
  static_assert(sizeof(Slab) <= kHeader);
#ifdef KALKAN_POOL_BYPASS
  {
    Lock lock(*this);
    ++live_;
  }
  return ::operator new(blockSize_, std::align_val_t{kAlign});
#else
  // A block larger than a slab's room has no slab to live in.
  if (perSlab_ == 0) throw std::bad_alloc();
  Lock lock(*this);
  Slab* s = open_;
  if (!s) {
    if (spare_) {
      s = spare_;
      spare_ = nullptr;
    } else {
      void* mem = std::aligned_alloc(kSlabBytes, kSlabBytes);
      if (!mem) throw std::bad_alloc();
      s = new (mem) Slab;
      s->size = blockSize_;
    }
    linkFront(s);
  }
  void* out;
  if (s->free) {
    out = s->free;
    s->free = s->free->next;
  } else {
    out = s->block(s->carved++);
  }
  ++s->live;
  ++live_;
  if (!s->free && s->carved == perSlab_) unlink(s);  // full
  return out;
#endif
}

void SlabPool::give(void* block) {
  if (!block) return;
#ifdef KALKAN_POOL_BYPASS
  {
    Lock lock(*this);
    --live_;
  }
  ::operator delete(block, std::align_val_t{kAlign});
#else
  Lock lock(*this);
  Slab* s = slabOf(block);
  auto* f = static_cast<FreeBlock*>(block);
  f->next = s->free;
  s->free = f;
  --s->live;
  --live_;
  if (s->live == 0) {
    // Empty: keep one back for the next burst, return the rest. Its blocks start over
    // from the front, in address order.
    if (s->open) unlink(s);
    s->free = nullptr;
    s->carved = 0;
    if (!spare_) spare_ = s;
    else std::free(s);
    return;
  }
  if (!s->open) linkFront(s);
#endif
}

namespace {
constexpr std::size_t kSizedLimit = 1024;
constexpr std::size_t kSmallClasses = 3;  // 16, 32, 48; then 64, 128, ... 1024
constexpr std::size_t kClasses = kSmallClasses + kSizedLimit / SlabPool::kAlign;
constexpr std::size_t classSize(std::size_t i) { return i < kSmallClasses ? (i + 1) * 16 : (i - kSmallClasses + 1) * SlabPool::kAlign; }
template <std::size_t... I>
constexpr std::array<SlabPool, sizeof...(I)> sizedPools(std::index_sequence<I...>) {
  return {SlabPool(classSize(I))...};
}
// Made at compile time and never torn down: blocks may come back from statics destroyed
// after everything else.
constinit std::array<SlabPool, kClasses> pools = sizedPools(std::make_index_sequence<kClasses>{});
SlabPool& sizedPool(std::size_t size) {
  return pools[size <= 48 ? (size - 1) / 16 : kSmallClasses + (size - 1) / SlabPool::kAlign];
}
}  // namespace

void* takeSized(std::size_t size) {
  if (size == 0 || size > kSizedLimit) return ::operator new(size);
  return sizedPool(size).take();
}

void giveSized(void* block, std::size_t size) {
  if (!block) return;
  if (size == 0 || size > kSizedLimit) return ::operator delete(block, size);
  sizedPool(size).give(block);
}

}  // namespace kalkan
