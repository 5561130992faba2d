#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SlabPool.h"
#include "platform/time/Clock.h"

namespace kalkan {

namespace {
float seconds(float s) { return std::max(0.0f, finiteOr(s)); }
}  // namespace

// ---- handles -----------------------------------------------------------------------

TweenRef& TweenRef::setEase(Ease e) {
  Tweens::Step* h = nullptr;
  if (owner_ && owner_->live(*this, &h)) h->ease = e;
  return *this;
}
TweenRef& TweenRef::setDelay(float secs) {
  Tweens::Step* s = nullptr;
  if (!owner_ || !owner_->live(*this, &s) || s->started) return *this;
  if (!std::isfinite(secs)) {
    owner_->log_.warning("tween: delay is not a finite number of seconds; the tween is dropped");
    kill();
    return *this;
  }
  s->delay = seconds(secs);
  return *this;
}
TweenRef& TweenRef::setSnapping(bool on) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->track.snap = on;
  return *this;
}
TweenRef& TweenRef::setIgnoreTimeScale(bool on) {
  Tweens::Step* h = nullptr;
  if (owner_ && owner_->live(*this, &h)) h->unscaled = on;
  return *this;
}
TweenRef& TweenRef::onComplete(std::function<void()> fn) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->onComplete = std::move(fn);
  return *this;
}
TweenRef& TweenRef::onUpdate(std::function<void()> fn) {
  Tweens::Step* h = nullptr;
  if (auto* s = owner_ ? owner_->live(*this, &h) : nullptr) {
    h->listened = static_cast<bool>(fn);
    s->rareOnes().onUpdate = std::move(fn);
  }
  return *this;
}
TweenRef& TweenRef::onKill(std::function<void()> fn) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->rareOnes().onKill = std::move(fn);
  return *this;
}
void TweenRef::kill(bool complete) {
  if (!alive() || !owner_) return;
  Tweens::Busy busy(*owner_);
  owner_->end(status_->slot, complete);
}

// ---- the module --------------------------------------------------------------------

Tweens::~Tweens() {
  // The engine is going: waiters learn the tween was killed, but no callback runs.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (steps_[i].running && slots_[i].status) slots_[i].status->state = TweenState::Killed;
}

bool Tweens::finiteDuration(float duration) {
  if (std::isfinite(duration)) return true;
  log_.warning("tween: duration is not a finite number of seconds; no tween");
  return false;
}

Tweens::Slot* Tweens::live(const TweenRef& r, Step** step) {
  if (!r.alive() || r.owner_ != this) return nullptr;
  if (step) *step = &steps_[r.status_->slot];
  return &slots_[r.status_->slot];
}

TweenRef Tweens::add(const TweenKind* kind, const Trackable* key, float duration) {
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    steps_.emplace_back();
    slots_.emplace_back();
    i = static_cast<std::uint32_t>(slots_.size() - 1);
  }
  // A recycled slot was cleared when it was swept.
  Step& h = steps_[i];
  Slot& s = slots_[i];
  h.born = clock_.frameCount();
  h.serial = ++serial_;
  s.kind = kind;
  h.running = true;
  h.duration = seconds(duration);
  s.key = key;
  if (key) {
    s.life = key->lifeToken();
    h.life = s.life.get();
    // Emptied lists stay, so a target that tweens again and again allocates nothing; the
    // empty ones go when they outnumber the running tweens.
    if (perTarget_.size() > 2 * running_ + 1024) std::erase_if(perTarget_, [](const auto& e) { return e.second.empty(); });
    s.targetList = &perTarget_[key];
    s.targetList->push_back(i);
  }
  s.status = std::allocate_shared<TweenStatus>(PoolAllocator<TweenStatus>{});
  s.status->slot = i;
  ++running_;
  return TweenRef(this, s.status);
}

TweenRef Tweens::value(float from, float to, float duration, std::function<void(float)> onValue,
                       const Trackable* target) {
  if (!finiteDuration(duration)) return {};
  TweenRef r = add(nullptr, target, duration);
  Slot& s = slots_[r.status_->slot];
  s.track.from.x = finiteOr(from);
  s.track.to.x = finiteOr(to);
  s.onValue = std::move(onValue);
  return r;
}

TweenRef Tweens::start(const TweenKind& kind, const Trackable& key, const TweenTrack& track, float duration) {
  if (!finiteDuration(duration)) return {};
  TweenRef r = add(&kind, &key, duration);
  slots_[r.status_->slot].track = track;
  return r;
}

int Tweens::kill(const Trackable* target, bool complete) {
  auto it = target ? perTarget_.find(target) : perTarget_.end();
  if (it == perTarget_.end()) return 0;
  Busy busy(*this);
  const std::uint64_t limit = serial_;  // tweens a completion starts here are left alone
  const std::vector<std::uint32_t> mine(it->second.begin(), it->second.end());  // callbacks may change the list
  int n = 0;
  for (std::uint32_t i : mine) {
    const Step& h = steps_[i];
    if (!h.running || slots_[i].key != target || h.serial > limit) continue;
    end(i, complete);
    ++n;
  }
  if (auto left = perTarget_.find(target); left != perTarget_.end() && left->second.empty()) perTarget_.erase(left);
  return n;
}

int Tweens::killAll(bool complete) {
  if (running_ == 0) return 0;
  Busy busy(*this);
  const std::uint64_t limit = serial_;
  int n = 0;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    const Step& h = steps_[i];
    if (!h.running || h.serial > limit) continue;
    end(i, complete);
    ++n;
  }
  return n;
}

bool Tweens::isTweening(const Trackable* target) const {
  auto it = perTarget_.find(target);
  return it != perTarget_.end() && !it->second.empty();
}

std::vector<Tweens::Running> Tweens::runningOf(const Trackable* target) const {
  std::vector<Running> out;
  auto it = perTarget_.find(target);
  if (it == perTarget_.end()) return out;
  for (std::uint32_t i : it->second) {
    const Step& h = steps_[i];
    if (h.running) out.push_back({slots_[i].kind ? "animation" : "value", h.duration, h.elapsed});
  }
  return out;
}

void Tweens::update(float scaledDt) {
  if (running_ == 0) return;
  const float unscaled = clock_.realStep();
  const std::uint64_t frame = clock_.frameCount();
  Busy busy(*this);
  const std::uint64_t limit = serial_;
  // Chunk by chunk, so a tween's step and slot are plain array reads. Callbacks may add
  // tweens (and chunks), but no element moves; the ones they add wait for the next frame.
  // The targets' life flags are scattered and the slots' callbacks far apart: ask early.
  constexpr std::uint32_t kAhead = 16;
  constexpr std::uint32_t kChunk = static_cast<std::uint32_t>(StableVector<Slot>::kChunk);
  static_assert(StableVector<Step>::kChunk == StableVector<Slot>::kChunk);
  const std::uint32_t n = static_cast<std::uint32_t>(slots_.size());
  for (std::uint32_t base = 0; base < n; base += kChunk) {
    Step* steps = steps_.chunk(base / kChunk);
    Slot* slots = slots_.chunk(base / kChunk);
    const std::uint32_t count = std::min(kChunk, n - base);
    for (std::uint32_t k = 0; k < count; ++k) {
      if (k + kAhead < count) {
        __builtin_prefetch(steps[k + kAhead].life);
        __builtin_prefetch(&slots[k + kAhead]);
      }
      Step& s = steps[k];
      if (!s.running || s.born >= frame || s.serial > limit) continue;
      const float dt = s.unscaled ? unscaled : scaledDt;
      if (!(dt > 0.0f)) continue;
      advance(base + k, s, slots[k], dt);
    }
  }
}

// ---- one tween ---------------------------------------------------------------------
// Everything below runs inside a Busy scope: a slot found here stays the same tween
// (and keeps its callbacks) until the scope ends, whatever the callbacks do.

void Tweens::begin(std::uint32_t i) {
  steps_[i].started = true;
  Slot& s = slots_[i];
  if (s.kind) s.kind->begin(s.track);
}

// Inlined into the frame's pass, which runs it for every tween.
[[gnu::always_inline]] inline bool Tweens::apply(std::uint32_t i, Step& h, Slot& s, float e) {
  if (gone(h)) {
    finish(i, false);
    return false;
  }
  if (!h.started) begin(i);
  if (s.kind)
    s.kind->apply(s.track, e);
  else if (s.onValue)
    s.onValue(tweenMix(s.track.from.x, s.track.to.x, e));
  if (!h.running) return false;  // a listener or onValue killed it
  if (h.listened && s.rare && s.rare->onUpdate) s.rare->onUpdate();
  return h.running;
}

[[gnu::always_inline]] inline void Tweens::advance(std::uint32_t i, Step& s, Slot& slot, float dt) {
  if (gone(s)) {
    finish(i, false);
    return;
  }
  s.elapsed += dt;
  if (s.elapsed + kTimeEpsilon < s.delay) return;
  const double into = std::max(0.0, s.elapsed - s.delay);
  const bool done = into + kTimeEpsilon >= s.duration;
  const float t = done ? 1.0f : static_cast<float>(into / s.duration);
  s.ending = done;
  if (!apply(i, s, slot, done ? 1.0f : ease(s.ease, t))) return;
  if (done) finish(i, true);
}

void Tweens::end(std::uint32_t i, bool complete) {
  Step& s = steps_[i];
  if (!s.running || s.ending) return;
  if (complete && !gone(s)) {
    s.ending = true;
    if (apply(i, s, slots_[i], 1.0f)) finish(i, true);
  } else {
    finish(i, false);
  }
}

void Tweens::finish(std::uint32_t i, bool completed) {
  Step& h = steps_[i];
  if (!h.running) return;
  h.running = false;
  Slot& s = slots_[i];
  --running_;
  s.status->state = completed ? TweenState::Completed : TweenState::Killed;
  forget(s, i);
  std::function<void()> then = completed ? std::move(s.onComplete) : s.rare ? std::move(s.rare->onKill) : nullptr;
  s.onComplete = nullptr;
  if (s.rare) s.rare->onKill = nullptr;
  // Outside every callback (an update's own step, or a kill from the game), none of this
  // slot's callbacks is running: it is recycled now, while its lines are at hand, so the
  // tween its completion starts takes its place (a crowd's restarts grow nothing). Every
  // pass over slots skips what was made after it began. Inside a callback it waits for the
  // sweep.
  if (busy_ == 1) {
    clear(s);
    h = Step{};
    free_.push_back(i);
  } else {
    ended_.push_back(i);
  }
  if (then) then();
}

void Tweens::forget(Slot& s, std::uint32_t i) {
  if (!s.targetList) return;
  auto& list = *s.targetList;
  if (auto pos = std::find(list.begin(), list.end(), i); pos != list.end()) {
    *pos = list.back();
    list.pop_back();
  }
  s.targetList = nullptr;
}

void Tweens::clear(Slot& s) {
  // Field by field: a whole new slot would move every callback.
  s.onValue = nullptr;
  s.kind = nullptr;
  s.track = TweenTrack{};
  s.life.reset();
  s.key = nullptr;
  s.status.reset();
  s.onComplete = nullptr;
  s.targetList = nullptr;
  s.rare.reset();
}

void Tweens::sweep() {
  std::vector<std::uint32_t> ended;
  ended.swap(ended_);
  for (std::uint32_t i : ended) {
    clear(slots_[i]);
    steps_[i] = Step{};
    free_.push_back(i);
  }
}

}  // namespace kalkan
