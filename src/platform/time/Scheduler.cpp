#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/time/Clock.h"

namespace kalkan {

void Scheduler::push(double due, std::uint32_t slot, std::uint64_t seq) {
  heap_.push_back({due, seq, slot, slots_[slot].gen});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void Scheduler::schedule(Trackable& owner, std::string_view name, Call call, const void* data, double due, double period) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Entry& e = slots_[slot];
  e.owner = &owner;
  e.name = name;
  e.call = call;
  e.data = data;
  e.period = period;
  e.live = true;
  ++live_;
  byOwner_[&owner].push_back(slot);
  push(due, slot, seq_++);
}

void Scheduler::release(std::uint32_t slot) {
  Entry& e = slots_[slot];
  if (!e.live) return;
  auto it = byOwner_.find(e.owner);
  if (it != byOwner_.end()) {
    auto& v = it->second;
    auto pos = std::find(v.begin(), v.end(), slot);
    if (pos != v.end()) {
      *pos = v.back();
      v.pop_back();
    }
    if (v.empty()) byOwner_.erase(it);
  }
  e.live = false;
  e.owner = nullptr;
  e.call = nullptr;
  e.data = nullptr;
  ++e.gen;  // heap items of this slot are now stale
  free_.push_back(slot);
  --live_;
}

void Scheduler::cancel(const Trackable* owner, std::string_view name) {
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return;
  std::vector<std::uint32_t> doomed;
  for (auto s : it->second)
    if (slots_[s].name == name) doomed.push_back(s);
  for (auto s : doomed) release(s);
  compactIfSparse();
}

void Scheduler::cancelAll(const Trackable* owner) {
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return;
  std::vector<std::uint32_t> doomed = it->second;
  for (auto s : doomed) release(s);
  compactIfSparse();
}

bool Scheduler::isScheduled(const Trackable* owner, std::string_view name) const {
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return false;
  for (auto s : it->second)
    if (slots_[s].name == name) return true;
  return false;
}

bool Scheduler::isScheduled(const Trackable* owner) const { return byOwner_.count(owner) != 0; }

std::vector<Scheduler::Pending> Scheduler::pendingOf(const Trackable* owner) const {
  std::vector<Pending> out;
  if (!byOwner_.count(owner)) return out;
  for (const Item& i : heap_) {
    const Entry& e = slots_[i.slot];
    if (e.gen == i.gen && e.live && e.owner == owner) out.push_back({e.name, i.due, e.period});
  }
  std::sort(out.begin(), out.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  return out;
}

void Scheduler::compactIfSparse() {
  // Stale heap items are skipped when they surface; rebuild only when they dominate.
  if (heap_.size() < 1024 || heap_.size() < 4 * live_) return;
  std::erase_if(heap_, [this](const Item& i) { return slots_[i.slot].gen != i.gen; });
  std::make_heap(heap_.begin(), heap_.end(), Later{});
}

void Scheduler::run(double now) {
  const std::uint64_t firstLate = seq_;  // scheduled during this run: wait for the next one
  std::vector<Item> deferred;
  while (!heap_.empty() && heap_.front().due <= now + kTimeEpsilon) {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    Item item = heap_.back();
    heap_.pop_back();
    if (slots_[item.slot].gen != item.gen) continue;
    if (item.seq >= firstLate) {
      deferred.push_back(item);
      continue;
    }
    Entry& e = slots_[item.slot];
    if (e.owner->retiring()) {
      release(item.slot);
      continue;
    }
    Trackable* owner = e.owner;
    const Call call = e.call;
    const void* data = e.data;
    if (e.period >= 0.0) {
      // A repeat keeps its place among equal due times; a zero period waits a run.
      // A period too small to move the due time counts as zero.
      if (e.period > 0.0 && item.due + e.period > item.due)
        push(item.due + e.period, item.slot, item.seq);
      else
        push(now, item.slot, seq_++);
    } else {
      release(item.slot);
    }
    call(*owner, data);
  }
  for (const Item& i : deferred) {
    heap_.push_back(i);
    std::push_heap(heap_.begin(), heap_.end(), Later{});
  }
}

}  // namespace kalkan
