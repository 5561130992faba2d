#include "platform/time/Routine.h"

#include <algorithm>
#include <functional>

#include "platform/time/Clock.h"

namespace kalkan {

RoutineRunner::~RoutineRunner() {
  for (auto& s : slots_)
    if (s.h) s.h.destroy();
}

void RoutineRunner::destroy(Slot& s) {
  if (!s.h) return;
  if (s.running) {  // the routine itself (or something it called) stopped it
    s.doomed = true;
    return;
  }
  s.h.destroy();
  s.h = {};
  const auto idx = static_cast<std::uint32_t>(&s - slots_.data());
  if (auto it = owned_.find(s.owner); it != owned_.end()) {
    std::erase(it->second, idx);
    if (it->second.empty()) owned_.erase(it);
  }
  s.owner = nullptr;
  free_.push_back(idx);
  std::push_heap(free_.begin(), free_.end(), std::greater<>{});
  --live_;
}

void RoutineRunner::clear() {
  for (auto& s : slots_)
    if (s.h) s.h.destroy();
  slots_.clear();
  free_.clear();
  owned_.clear();
  live_ = 0;
}

void RoutineRunner::resume(std::size_t idx, double now, std::uint64_t frame) {
  Routine::Handle h = slots_[idx].h;
  slots_[idx].running = true;
  h.promise().delay = 0;
  h.promise().frameWait = false;
  h.promise().until = nullptr;
  h.resume();
  // Index again: a routine started from inside may have grown the slot vector.
  Slot& s = slots_[idx];
  s.running = false;
  if (s.doomed || h.done()) {
    s.doomed = false;
    destroy(s);
    return;
  }
  auto& p = h.promise();
  s.wakeFrame = frame + 1;  // never twice in one frame
  s.wakeAt = (p.frameWait || p.delay <= 0.0) ? now : now + p.delay;
}

RoutineId RoutineRunner::start(const Trackable& owner, Routine r, double now, std::uint64_t frame) {
  Routine::Handle h = r.release();
  if (!h) return {};
  std::size_t idx = slots_.size();
  if (!free_.empty()) {
    std::pop_heap(free_.begin(), free_.end(), std::greater<>{});
    idx = free_.back();
    free_.pop_back();
  } else {
    slots_.push_back({});
  }
  slots_[idx] = Slot{h, &owner, now, frame, ++nextId_, false, false};
  owned_[&owner].push_back(static_cast<std::uint32_t>(idx));
  ++live_;
  std::uint64_t id = nextId_;
  resume(idx, now, frame);  // up to the first wait, as the caller expects
  return {id};
}

void RoutineRunner::stop(RoutineId id) {
  for (auto& s : slots_)
    if (s.h && s.id == id.value) destroy(s);
}

void RoutineRunner::stopAll(const Trackable* owner) {
  auto it = owned_.find(owner);
  if (it == owned_.end()) return;
  const std::vector<std::uint32_t> mine = it->second;  // destroy() edits the list
  for (std::uint32_t i : mine)
    if (slots_[i].h && slots_[i].owner == owner) destroy(slots_[i]);
}

bool RoutineRunner::isRunning(RoutineId id) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.h && s.id == id.value && !s.doomed; });
}

std::vector<RoutineRunner::Waiting> RoutineRunner::routinesOf(const Trackable* owner) const {
  std::vector<Waiting> out;
  for (const Slot& s : slots_)
    if (s.h && !s.doomed && s.owner == owner) out.push_back({s.id, s.wakeAt, s.wakeFrame});
  return out;
}

void RoutineRunner::run(double now, std::uint64_t frame) {
  // Routines started during this run wait for the next one.
  const std::uint64_t lastId = nextId_;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].h || slots_[i].id > lastId || slots_[i].owner->retiring()) continue;
    if (slots_[i].wakeFrame > frame || slots_[i].wakeAt > now + kTimeEpsilon) continue;
    if (const auto& until = slots_[i].h.promise().until; until && !until()) continue;
    resume(i, now, frame);
  }
}

}  // namespace kalkan
