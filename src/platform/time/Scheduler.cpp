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
    // Each item's entry is somewhere among hundreds of thousands: ask for it early.
    constexpr std::uint32_t kAhead = 8;
    for (std::uint32_t k = 0; k < std::min(kAhead, blk.count); ++k) __builtin_prefetch(&entry(blk.items[k].slot));
    for (std::uint32_t k = 0; k < blk.count; ++k) {
      if (k + kAhead < blk.count) __builtin_prefetch(&entry(blk.items[k + kAhead].slot));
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

std::uint32_t Scheduler::listOf(Trackable* owner) {
  if (owner == lastOwner_) return lastList_;
  auto [it, made] = owners_.try_emplace(owner, kNone);
  if (made) {
    if (!freeLists_.empty()) {
      it->second = freeLists_.back();
      freeLists_.pop_back();
    } else {
      it->second = static_cast<std::uint32_t>(lists_.size());
      lists_.emplace_back();
    }
    lists_[it->second] = OwnerList{owner, kNone, 0};
  }
  lastOwner_ = owner;
  lastList_ = it->second;
  return it->second;
}

void Scheduler::dropList(std::uint32_t list) {
  OwnerList& l = lists_[list];
  if (l.owner == lastOwner_) {
    lastOwner_ = nullptr;
    lastList_ = kNone;
  }
  owners_.erase(l.owner);
  l = OwnerList{};
  freeLists_.push_back(list);
}

std::uint32_t Scheduler::kindOf(const std::string& name, Call call) {
  if (lastKind_ != kNone && kinds_[lastKind_].name == &name && kinds_[lastKind_].call == call) return lastKind_;
  auto [it, made] = kindByName_.try_emplace(&name, static_cast<std::uint32_t>(kinds_.size()));
  std::uint32_t k = it->second;
  if (made) {
    kinds_.push_back({&name, call});
  } else if (kinds_[k].call != call) {
    // The same name with another function: rare, so a walk finds or adds it.
    k = 0;
    while (k < kinds_.size() && !(kinds_[k].name == &name && kinds_[k].call == call)) ++k;
    if (k == kinds_.size()) kinds_.push_back({&name, call});
  }
  lastKind_ = k;
  return k;
}

void Scheduler::schedule(Trackable& owner, const std::string& name, Call call, const void* data, double due,
                         float period) {
  const std::uint32_t slot = newEntry();
  const std::uint32_t li = listOf(&owner);
  const std::uint32_t kind = kindOf(name, call);
  OwnerList& list = lists_[li];
  Entry& e = entry(slot);
  e.list = li;
  e.kind = kind;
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
  if (e.list == kNone) return;
  if (e.prev != kNone) entry(e.prev).next = e.next;
  if (e.next != kNone) entry(e.next).prev = e.prev;
  OwnerList& list = lists_[e.list];
  if (list.head == slot) list.head = e.next;
  if (--list.count == 0) dropList(e.list);
  freeEntry(slot);
}

void Scheduler::freeEntry(std::uint32_t slot) {
  Entry& e = entry(slot);
  e.list = kNone;
  e.data = nullptr;
  ++e.gen;  // filed items of this entry are now stale
  e.prev = kNone;
  e.next = freeEntry_;
  freeEntry_ = slot;
  --live_;
}

void Scheduler::clear() {
  // Everything goes at once: the entries' storage, the blocks, the ring, the far heap and
  // the owners. No item is left to point at an entry, so new entries can start afresh.
  entries_.clear();
  freeEntry_ = kNone;
  blocks_.clear();
  freeBlock_ = kNone;
  std::fill(buckets_.begin(), buckets_.end(), Bucket{});
  far_.clear();
  ready_.clear();
  next_ = 0;
  again_.clear();
  items_ = 0;
  live_ = 0;
  owners_.clear();
  lists_.clear();
  freeLists_.clear();
  lastOwner_ = nullptr;
  lastList_ = kNone;
}

void Scheduler::cancel(const Trackable* owner, std::string_view name) {
  auto it = owners_.find(owner);
  if (it == owners_.end()) return;
  // The list goes with its last call: read the next link before each release.
  for (std::uint32_t s = lists_[it->second].head; s != kNone;) {
    const std::uint32_t next = entry(s).next;
    if (nameOf(entry(s)) == name) release(s);
    s = next;
  }
  compactIfSparse();
}

void Scheduler::cancelAll(const Trackable* owner) {
  auto it = owners_.find(owner);
  if (it == owners_.end()) return;
  // The whole list goes: free its entries without looking the owner up for each.
  const std::uint32_t head = lists_[it->second].head;
  dropList(it->second);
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
  for (std::uint32_t s = lists_[it->second].head; s != kNone; s = entry(s).next)
    if (nameOf(entry(s)) == name) return true;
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
    if (!stale(i) && ownerOf(e) == owner) out.push_back({nameOf(e), i.due, e.period});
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
    return std::tuple(it.due, kinds_[e.kind].name, e.period, it.seq);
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
      // The entry, and its owner's list neighbours a release touches, are far apart.
      if (next_ + 8 < ready_.size()) __builtin_prefetch(&entry(ready_[next_ + 8].slot));
      if (next_ + 4 < ready_.size()) {
        const Entry& soon = entry(ready_[next_ + 4].slot);
        if (soon.prev != kNone) __builtin_prefetch(&entry(soon.prev));
        if (soon.next != kNone) __builtin_prefetch(&entry(soon.next));
      }
      item = ready_[next_++];
    } else {
      break;
    }
    if (stale(item)) continue;
    Entry& e = entry(item.slot);
    Trackable* owner = ownerOf(e);
    if (owner->retiring()) {
      release(item.slot);
      continue;
    }
    const Call call = kinds_[e.kind].call;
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
