#include "platform/time/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/time/Clock.h"

namespace kalkan {

Scheduler::Scheduler() : buckets_(kBuckets) {}
Scheduler::~Scheduler() = default;

std::uint32_t Scheduler::newEntry() {
  if (freeEntry_ != kNone) {
    const std::uint32_t i = freeEntry_;
    freeEntry_ = entry(i).next;
    return i;
  }
  entries_.emplace_back();
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

std::uint32_t Scheduler::newBlock() {
  std::uint32_t i = freeBlock_;
  if (i != kNone) {
    freeBlock_ = block(i).next;
  } else {
    i = static_cast<std::uint32_t>(blocks_.size());
    blocks_.push_back(std::make_unique<Block>());
  }
  Block& b = block(i);
  b.count = 0;
  b.next = kNone;
  return i;
}

std::int64_t Scheduler::tickOf(double due) {
  // Far beyond the ring (or beyond what a tick can count) reads as "far": the heap takes it.
  constexpr double kFar = 1e15;
  return due < kFar ? static_cast<std::int64_t>(std::floor(due * kTicksPerSecond))
                    : static_cast<std::int64_t>(kFar * kTicksPerSecond);
}

void Scheduler::append(Bucket& b, const Item& item) {
  if (b.tail == kNone || block(b.tail).count == kBlockItems) {
    const std::uint32_t n = newBlock();
    if (b.tail == kNone) b.head = n;
    else block(b.tail).next = n;
    b.tail = n;
  }
  Block& t = block(b.tail);
  t.items[t.count++] = item;
}

void Scheduler::file(const Item& item) {
  ++items_;
  const std::int64_t t = std::max(tickOf(item.due), cursor_);
  if (t - cursor_ >= static_cast<std::int64_t>(kBuckets)) {
    far_.push_back(item);
    std::push_heap(far_.begin(), far_.end(), Later{});
    return;
  }
  append(buckets_[static_cast<std::size_t>(t) & (kBuckets - 1)], item);
}

void Scheduler::drain(Bucket& b, const double* limit, std::vector<Item>& into) {
  keep_.clear();
  for (std::uint32_t i = b.head; i != kNone;) {
    Block& blk = block(i);
    for (std::uint32_t k = 0; k < blk.count; ++k) {
      const Item& it = blk.items[k];
      if (stale(it)) {
        --items_;
      } else if (!limit || it.due <= *limit) {
        --items_;
        into.push_back(it);
      } else {
        keep_.push_back(it);
      }
    }
    const std::uint32_t next = blk.next;
    blk.next = freeBlock_;
    freeBlock_ = i;
    i = next;
  }
  b = Bucket{};
  for (const Item& it : keep_) append(b, it);
}

Scheduler::OwnerList& Scheduler::listOf(const Trackable* owner) {
  if (owner != lastOwner_) {
    lastList_ = &owners_[owner];
    lastOwner_ = owner;
  }
  return *lastList_;
}

void Scheduler::dropList(const Trackable* owner) {
  if (owner == lastOwner_) {
    lastOwner_ = nullptr;
    lastList_ = nullptr;
  }
  owners_.erase(owner);
}

void Scheduler::schedule(Trackable& owner, const std::string& name, Call call, const void* data, double due,
                         float period) {
  const std::uint32_t slot = newEntry();
  Entry& e = entry(slot);
  OwnerList& list = listOf(&owner);
  e.list = &list;
  e.owner = &owner;
  e.name = &name;
  e.call = call;
  e.data = data;
  e.period = period;
  e.prev = kNone;
  e.next = list.head;
  if (list.head != kNone) entry(list.head).prev = slot;
  list.head = slot;
  ++list.count;
  ++live_;
  file({due, seq_++, slot, e.gen});
}

void Scheduler::release(std::uint32_t slot) {
  Entry& e = entry(slot);
  if (!e.owner) return;
  if (e.prev != kNone) entry(e.prev).next = e.next;
  if (e.next != kNone) entry(e.next).prev = e.prev;
  OwnerList& list = *e.list;
  if (list.head == slot) list.head = e.next;
  if (--list.count == 0) dropList(e.owner);
  freeEntry(slot);
}

void Scheduler::freeEntry(std::uint32_t slot) {
  Entry& e = entry(slot);
  e.owner = nullptr;
  e.call = nullptr;
  e.data = nullptr;
  e.list = nullptr;
  ++e.gen;  // filed items of this entry are now stale
  e.prev = kNone;
  e.next = freeEntry_;
  freeEntry_ = slot;
  --live_;
}

void Scheduler::clear() {
  // Every entry is freed (its generation moves on), every block goes back to the free
  // list and the ring, the far heap and the owners start empty: linear in what there is.
  for (std::uint32_t i = 0; i < entries_.size(); ++i)
    if (entry(i).owner) freeEntry(i);
  for (Bucket& b : buckets_) {
    for (std::uint32_t i = b.head; i != kNone;) {
      const std::uint32_t next = block(i).next;
      block(i).next = freeBlock_;
      freeBlock_ = i;
      i = next;
    }
    b = Bucket{};
  }
  far_.clear();
  ready_.clear();
  next_ = 0;
  again_.clear();
  items_ = 0;
  owners_.clear();
  lastOwner_ = nullptr;
  lastList_ = nullptr;
}

void Scheduler::cancel(const Trackable* owner, std::string_view name) {
  auto it = owners_.find(owner);
  if (it == owners_.end()) return;
  // The list goes with its last call: read the next link before each release.
  for (std::uint32_t s = it->second.head; s != kNone;) {
    const std::uint32_t next = entry(s).next;
    if (entry(s).nameView() == name) release(s);
    s = next;
  }
  compactIfSparse();
}

void Scheduler::cancelAll(const Trackable* owner) {
  auto it = owners_.find(owner);
  if (it == owners_.end()) return;
  // The whole list goes: free its entries without looking the owner up for each.
  const std::uint32_t head = it->second.head;
  dropList(owner);
  for (std::uint32_t s = head; s != kNone;) {
    const std::uint32_t next = entry(s).next;
    freeEntry(s);
    s = next;
  }
  compactIfSparse();
}

bool Scheduler::isScheduled(const Trackable* owner, std::string_view name) const {
  auto it = owners_.find(owner);
  if (it == owners_.end()) return false;
  for (std::uint32_t s = it->second.head; s != kNone; s = entry(s).next)
    if (entry(s).nameView() == name) return true;
  return false;
}

bool Scheduler::isScheduled(const Trackable* owner) const { return owners_.count(owner) != 0; }

template <class F>
void Scheduler::forEachItem(F&& f) const {
  for (const Bucket& b : buckets_)
    for (std::uint32_t i = b.head; i != kNone; i = blocks_[i]->next)
      for (std::uint32_t k = 0; k < blocks_[i]->count; ++k) f(blocks_[i]->items[k]);
  for (const Item& i : far_) f(i);
  for (std::size_t k = next_; k < ready_.size(); ++k) f(ready_[k]);
  for (const Item& i : again_) f(i);
}

std::vector<Scheduler::Pending> Scheduler::pendingOf(const Trackable* owner) const {
  std::vector<Pending> out;
  if (!owners_.count(owner)) return out;
  forEachItem([&](const Item& i) {
    const Entry& e = entry(i.slot);
    if (!stale(i) && e.owner == owner) out.push_back({e.nameView(), i.due, e.period});
  });
  std::sort(out.begin(), out.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  return out;
}

void Scheduler::compactIfSparse() {
  // Stale items are dropped when their bucket comes due; sweep only when they dominate.
  if (items_ < 1024 || items_ < 4 * live_) return;
  std::vector<Item> scratch;
  for (Bucket& b : buckets_) {
    if (b.head == kNone) continue;
    scratch.clear();
    drain(b, nullptr, scratch);
    for (const Item& i : scratch) append(b, i);
    items_ += scratch.size();
  }
  const std::size_t before = far_.size();
  std::erase_if(far_, [this](const Item& i) { return stale(i); });
  items_ -= before - far_.size();
  std::make_heap(far_.begin(), far_.end(), Later{});
}

void Scheduler::spreadCrowds(double limit) {
  if (ready_.size() <= kCrowd) return;
  crowd_.clear();
  for (std::uint32_t i = 0; i < ready_.size(); ++i)
    if (!stale(ready_[i]) && entry(ready_[i].slot).period > 0.0f) crowd_.push_back(i);
  if (crowd_.size() <= kCrowd) return;
  auto key = [this](std::uint32_t i) {
    const Item& it = ready_[i];
    const Entry& e = entry(it.slot);
    return std::tuple(it.due, e.name, e.period, it.seq);
  };
  std::sort(crowd_.begin(), crowd_.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  bool putOff = false;
  for (std::size_t a = 0, n = crowd_.size(); a < n;) {
    const auto [due, name, period, seq] = key(crowd_[a]);
    std::size_t b = a + 1;
    while (b < n) {
      const auto [d, nm, p, s] = key(crowd_[b]);
      if (d != due || nm != name || p != period) break;
      ++b;
    }
    if (const std::size_t size = b - a; size > kCrowd) {
      const std::size_t batches = (size + kCrowd - 1) / kCrowd;
      for (std::size_t k = kCrowd; k < size; ++k) {
        Item& it = ready_[crowd_[a + k]];
        it.due += static_cast<double>(period) * static_cast<double>(k / kCrowd) / static_cast<double>(2 * batches);
        if (it.due > limit) {
          file(it);
          putOff = true;
        }
      }
    }
    a = b;
  }
  if (putOff) std::erase_if(ready_, [limit](const Item& i) { return i.due > limit; });
}

void Scheduler::run(double now) {
  const double limit = now + kTimeEpsilon;
  // Calls scheduled during the run are filed, not gathered: they wait for the next one.
  ready_.clear();
  next_ = 0;
  again_.clear();
  // Gather what is due: the far heap's front, then the buckets up to the one of `limit`.
  while (!far_.empty() && far_.front().due <= limit) {
    std::pop_heap(far_.begin(), far_.end(), Later{});
    const Item i = far_.back();
    far_.pop_back();
    --items_;
    if (!stale(i)) ready_.push_back(i);
  }
  const std::int64_t last = std::max(cursor_, tickOf(limit));
  const std::int64_t end = std::min(last, cursor_ + static_cast<std::int64_t>(kBuckets) - 1);
  for (std::int64_t t = cursor_; t <= end; ++t) {
    Bucket& b = buckets_[static_cast<std::size_t>(t) & (kBuckets - 1)];
    if (b.head != kNone) drain(b, t < last ? nullptr : &limit, ready_);
  }
  cursor_ = last;
  // Far calls that the ring now reaches move into it.
  while (!far_.empty() && tickOf(far_.front().due) - cursor_ < static_cast<std::int64_t>(kBuckets)) {
    std::pop_heap(far_.begin(), far_.end(), Later{});
    const Item i = far_.back();
    far_.pop_back();
    --items_;
    if (!stale(i)) file(i);
  }
  spreadCrowds(limit);
  // One sort of what was gathered; a repeat owed again joins a small heap beside it.
  std::sort(ready_.begin(), ready_.end(), [](const Item& a, const Item& b) { return Later{}(b, a); });

  for (;;) {
    Item item;
    if (!again_.empty() && (next_ == ready_.size() || Later{}(ready_[next_], again_.front()))) {
      std::pop_heap(again_.begin(), again_.end(), Later{});
      item = again_.back();
      again_.pop_back();
    } else if (next_ < ready_.size()) {
      item = ready_[next_++];
    } else {
      break;
    }
    if (stale(item)) continue;
    Entry& e = entry(item.slot);
    if (e.owner->retiring()) {
      release(item.slot);
      continue;
    }
    Trackable* owner = e.owner;
    const Call call = e.call;
    const void* data = e.data;
    if (e.period >= 0.0f) {
      // A repeat keeps its place among equal due times, and fires again in this run when
      // another period is owed; a zero period waits a run. A period too small to move the
      // due time counts as zero.
      const double next = item.due + static_cast<double>(e.period);
      if (e.period > 0.0f && next > item.due) {
        const Item again{next, item.seq, item.slot, item.gen};
        if (next <= limit) {
          again_.push_back(again);
          std::push_heap(again_.begin(), again_.end(), Later{});
        } else {
          file(again);
        }
      } else {
        file({now, seq_++, item.slot, item.gen});
      }
    } else {
      release(item.slot);
    }
    call(*owner, data);
  }
}

}  // namespace kalkan
