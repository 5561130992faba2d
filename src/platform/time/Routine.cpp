/*
 * Keeps coroutine handles in reusable slots and resumes them once their waits are over. start()
 * takes over a handle, registers it under its owner and runs the first step; run() later passes
 * due slots to resume(), which books the next wait from what the coroutine left in its promise.
 * Finished and stopped routines both go through destroy(), which updates the owner lists, the live
 * count and the free-slot hint together.
 */
#include "platform/time/Routine.h"

#include <algorithm>

#include "platform/time/Clock.h"

namespace kalkan {

RoutineRunner::~RoutineRunner() {
  for (auto& s : slots_)
    if (s.h) s.h.destroy();
}

void RoutineRunner::destroy(std::size_t idx) {
  Slot& s = slots_[idx];
  if (!s.h) return;
  // Destroying a coroutine that is not suspended is undefined behaviour, so resume() finishes the
  // job afterwards.
  if (s.running) {  // the routine itself (or something it called) stopped it
    s.doomed = true;
    return;
  }
  s.h.destroy();
  s.h = {};
  if (auto it = byOwner_.find(s.owner); it != byOwner_.end()) {
    std::erase(it->second, idx);
    if (it->second.empty()) byOwner_.erase(it);
  }
  s.owner = nullptr;
  --live_;
  firstFree_ = std::min(firstFree_, idx);
}

void RoutineRunner::resume(std::size_t idx, double now, std::uint64_t frame) {
  Routine::Handle h = slots_[idx].h;
  slots_[idx].running = true;
  // The awaiters set only their own fields: without this reset, a wait(1) after a waitUntil would
  // still be gated by the old predicate.
  h.promise().delay = 0;
  h.promise().frameWait = false;
  h.promise().until = nullptr;
  h.resume();
  // Index again: a routine started from inside may have grown the slot vector.
  Slot& s = slots_[idx];
  // Cleared before destroy(), which would otherwise only mark the slot again.
  s.running = false;
  if (s.doomed || h.done()) {
    s.doomed = false;
    destroy(idx);
    return;
  }
  auto& p = h.promise();
  s.wakeFrame = frame + 1;  // never twice in one frame
  // With now 2.0, wait(0.5) books 2.5; a frame wait or wait(0) books 2.0, leaving wakeFrame alone
  // to decide.
  s.wakeAt = (p.frameWait || p.delay <= 0.0) ? now : now + p.delay;
}

RoutineId RoutineRunner::start(const Trackable& owner, Routine r, double now, std::uint64_t frame) {
  Routine::Handle h = r.release();
  if (!h) return {};
  std::size_t idx = firstFree_;
  while (idx < slots_.size() && slots_[idx].h) ++idx;
  if (idx == slots_.size()) slots_.push_back({});
  // Slots below idx are known to be taken. With 0 to 3 in use, freeing 1 lowers the hint to 1; the
  // next start fills 1 and sets it to 2.
  firstFree_ = idx + 1;
  slots_[idx] = Slot{h, &owner, now, frame, ++nextId_, false, false};
  auto& mine = byOwner_[&owner];
  // A reused slot can be lower than ones already listed: adding 3 to {2, 5} gives {2, 3, 5}.
  mine.insert(std::upper_bound(mine.begin(), mine.end(), idx), idx);
  ++live_;
  // Copied first, because the routine may start others and advance nextId_.
  std::uint64_t id = nextId_;
  resume(idx, now, frame);  // up to the first wait, as the caller expects
  return {id};
}

void RoutineRunner::stop(RoutineId id) {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].h && slots_[i].id == id.value) destroy(i);
}

void RoutineRunner::stopAll(const Trackable* owner) {
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return;
  const std::vector<std::size_t> mine = it->second;  // destroy() edits the list
  for (std::size_t i : mine)
    if (slots_[i].h && slots_[i].owner == owner) destroy(i);
}

bool RoutineRunner::isRunning(RoutineId id) const {
  // A doomed routine counts as stopped here, although its handle lives until it suspends.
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
    // The handle is tested first because a freed slot has a null owner.
    if (!slots_[i].h || slots_[i].id > lastId || slots_[i].owner->retiring()) continue;
    if (slots_[i].wakeFrame > frame || slots_[i].wakeAt > now + kTimeEpsilon) continue;
    if (const auto& until = slots_[i].h.promise().until; until && !until()) continue;
    resume(i, now, frame);
  }
}

}  // namespace kalkan
