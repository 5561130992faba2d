#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/scene/Component.h"
#include "platform/scene/Types.h"
#include "platform/time/Clock.h"

namespace kalkan {

void Scheduler::push(double due, std::uint32_t slot, std::uint64_t seq) {
  heap_.push_back({due, seq, slot, slots_[slot].gen});
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void Scheduler::schedule(Component& c, const OpInfo& op, double due, double period) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Entry& e = slots_[slot];
  e.comp = &c;
  e.op = &op;
  e.period = period;
  e.live = true;
  ++live_;
  byComp_[&c].push_back(slot);
  push(due, slot, seq_++);
}

void Scheduler::release(std::uint32_t slot) {
  Entry& e = slots_[slot];
  if (!e.live) return;
  auto it = byComp_.find(e.comp);
  if (it != byComp_.end()) {
    auto& v = it->second;
    auto pos = std::find(v.begin(), v.end(), slot);
    if (pos != v.end()) {
      *pos = v.back();
      v.pop_back();
    }
    if (v.empty()) byComp_.erase(it);
  }
  e.live = false;
  e.comp = nullptr;
  e.op = nullptr;
  ++e.gen;  // heap items of this slot are now stale
  free_.push_back(slot);
  --live_;
}

void Scheduler::cancel(const Component& c, std::string_view opName) {
  auto it = byComp_.find(&c);
  if (it == byComp_.end()) return;
  std::vector<std::uint32_t> doomed;
  for (auto s : it->second)
    if (slots_[s].op->name == opName) doomed.push_back(s);
  for (auto s : doomed) release(s);
  compactIfSparse();
}

void Scheduler::cancelAll(const Component& c) {
  auto it = byComp_.find(&c);
  if (it == byComp_.end()) return;
  std::vector<std::uint32_t> doomed = it->second;
  for (auto s : doomed) release(s);
  compactIfSparse();
}

bool Scheduler::isScheduled(const Component& c, std::string_view opName) const {
  auto it = byComp_.find(&c);
  if (it == byComp_.end()) return false;
  for (auto s : it->second)
    if (slots_[s].op->name == opName) return true;
  return false;
}

bool Scheduler::isScheduled(const Component& c) const { return byComp_.count(&c) != 0; }

std::vector<Scheduler::Pending> Scheduler::pendingOf(const Component& c) const {
  std::vector<Pending> out;
  if (!byComp_.count(&c)) return out;
  for (const Item& i : heap_) {
    const Entry& e = slots_[i.slot];
    if (e.gen == i.gen && e.live && e.comp == &c) out.push_back({e.op->name, i.due, e.period});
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
    Component* comp = e.comp;
    const OpInfo* op = e.op;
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
    op->call(*comp, Arg{});
  }
  for (const Item& i : deferred) {
    heap_.push_back(i);
    std::push_heap(heap_.begin(), heap_.end(), Later{});
  }
}

}  // namespace kalkan
