#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SlabPool.h"
#include "platform/core/StableVector.h"
#include "platform/time/Routine.h"
#include "platform/tween/Ease.h"

namespace kalkan {

class Clock;
class Log;
class Tweens;

enum class TweenState : std::uint8_t { Running, Completed, Killed };

// Shared by a tween and every handle to it, so a handle (or a waiting routine) can
// still read how the tween ended after its slot is gone.
struct TweenStatus {
  TweenState state = TweenState::Running;
  std::uint32_t slot = 0;
};

// Waits in a routine until the tween ends: `bool done = co_await tween.awaitDone();`
// gives true when it completed and false when it was killed (or never started).
struct WaitTween {
  std::shared_ptr<const TweenStatus> status;
  bool await_ready() const noexcept { return !status || status->state != TweenState::Running; }
  void await_suspend(Routine::Handle h) const {
    h.promise().frameWait = true;
    h.promise().until = [s = status] { return s->state != TweenState::Running; };
  }
  bool await_resume() const noexcept { return status && status->state == TweenState::Completed; }
};

// Handle to one tween. Reads dead once the tween completed or was killed; every setter
// on a dead handle does nothing, so chains on a tween that could not start are safe.
class TweenRef {
 public:
  TweenRef() = default;

  bool alive() const { return status_ && status_->state == TweenState::Running; }
  explicit operator bool() const { return alive(); }
  bool completed() const { return status_ && status_->state == TweenState::Completed; }
  // Ended without completing: killed, its target destroyed, or never started.
  bool killed() const { return !status_ || status_->state == TweenState::Killed; }

  TweenRef& setEase(Ease e);
  // Seconds before the tween starts; its start value is read when the delay ends. An
  // infinite or NaN delay is refused with a warning, and the tween with it (killed).
  TweenRef& setDelay(float seconds);
  // Rounds moved positions to whole units.
  TweenRef& setSnapping(bool on);
  // Runs on unscaled time (keeps going at time scale 0).
  TweenRef& setIgnoreTimeScale(bool on);
  // Replaces the callback. Completion runs after the last update, once the handle reads
  // dead; it may start or kill tweens, the same target's included.
  TweenRef& onComplete(std::function<void()> fn);
  // After every step that moved the tween, the final one included.
  TweenRef& onUpdate(std::function<void()> fn);
  // When the tween ends without completing (killed, or its target destroyed).
  TweenRef& onKill(std::function<void()> fn);
  // Ends the tween. With complete, it jumps to its end and runs its completion. Asked
  // again while the tween is ending (from its own last step's callbacks), it does nothing.
  void kill(bool complete = false);
  WaitTween awaitDone() const { return {status_}; }

 private:
  friend class Tweens;
  TweenRef(Tweens* owner, std::shared_ptr<TweenStatus> s) : owner_(owner), status_(std::move(s)) {}
  Tweens* owner_ = nullptr;
  std::shared_ptr<TweenStatus> status_;
};

// What a tween of the layers above animates. `target` is what the kind writes to; it is
// touched only while the tween's key (its object or component) is alive.
struct TweenTrack {
  void* target = nullptr;
  Vec3 from, to;
  float power = 0;
  int jumps = 1;
  bool local = false;
  bool snap = false;  // set by TweenRef::setSnapping
};
// A kind of tween: `begin` reads the start once the delay is over, `apply` writes the
// eased progress e in [0, 1] (exactly 1 on the last step).
struct TweenKind {
  void (*begin)(TweenTrack&);
  void (*apply)(TweenTrack&, float e);
};

// Exactly b at the end, so a finished tween sits on its end value, not a rounding off it.
inline float tweenMix(float a, float b, float e) { return e >= 1.0f ? b : a + (b - a) * e; }
inline Vec3 tweenMix(const Vec3& a, const Vec3& b, float e) { return e >= 1.0f ? b : a + (b - a) * e; }

// Every tween of the world. Advanced once a frame on scaled time, after routines.
//
// Rules:
// - A tween starts advancing on the frame after the one that created it, so a tween of
//   D seconds made at time T completes on the first frame at or after T + D.
// - An infinite or NaN duration or delay is refused with one warning: no tween (a dead
//   handle). A negative one counts as 0.
// - Time scale 0 freezes every tween but those set to ignore the time scale.
// - Tweens run while their target's object is inactive.
// - A tween dies with its target: killed, without completion, the frame the target is
//   destroyed (or the first update that finds it gone). Nothing freed is touched. Once a
//   destroy without delay is asked for the target, the tween takes no further step.
// - A tween is ending from the moment its last value is about to be applied: a kill
//   asked then (by an onValue, onUpdate or slider listener of that last step, or through
//   kill(target) or killAll) does nothing, and the tween completes.
// - A killed tween never runs its completion; its onKill runs and its waiters resume
//   with "not completed", so nothing hangs.
// - Callbacks may start and kill tweens freely. Tweens started inside an update wait
//   for the next frame; a slot is recycled only once no callback is running.
class Tweens {
 public:
  Tweens(const Clock& clock, Log& log) : clock_(clock), log_(log) {}
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // A float from `from` to `to`, handed to onValue each step. With no onValue it
  // animates nothing and serves as a timer. `target` (optional) ties its life to an
  // object or component and lets kill(target) find it.
  TweenRef value(float from, float to, float duration, std::function<void(float)> onValue = {},
                 const Trackable* target = nullptr);
  // A value tween that animates nothing: only its completion matters.
  TweenRef timer(float duration, const Trackable* target = nullptr) { return value(0, 1, duration, {}, target); }
  // A tween of a kind the layers above define (moves of objects, fades of images),
  // tied to `key`, which must be alive.
  TweenRef start(const TweenKind& kind, const Trackable& key, const TweenTrack& track, float duration);
  Log& log() const { return log_; }

  // Ends every tween of the target; without completion unless `complete`. Returns how many.
  int kill(const Trackable* target, bool complete = false);
  // Called by the engine when an object or component is destroyed.
  void killTarget(const Trackable* target) { kill(target, false); }
  int killAll(bool complete = false);
  bool isTweening(const Trackable* target) const;
  std::size_t count() const { return running_; }
  // The target's running tweens (for the inspector).
  struct Running {
    const char* kind;  // "value", or "animation" of a property
    float duration;
    double elapsed;
  };
  std::vector<Running> runningOf(const Trackable* target) const;

  void update(float scaledDt);

 private:
  friend class TweenRef;
  // What every frame's pass reads, apart from the rest so the pass reads a small array
  // in order: about a cache line a tween.
  struct Step {
    double elapsed = 0;
    float duration = 0;
    float delay = 0;
    std::uint64_t born = 0;          // frame of creation
    std::uint64_t serial = 0;        // creation order
    const LifeToken* life = nullptr;  // the slot's, held there
    Ease ease = kDefaultEase;
    bool running = false;
    bool started = false;  // delay over, start value read
    bool unscaled = false;
    bool ending = false;   // its last value is being applied; kills do nothing now
    bool listened = false;  // an onUpdate was given
  };
  // A target's running tweens, by slot.
  using TargetList = std::vector<std::uint32_t, PoolAllocator<std::uint32_t>>;
  // The rest of a tween, read when it applies a value or ends.
  // What a step reads sits in the first line, which the pass fetches ahead.
  struct alignas(64) Slot {
    std::function<void(float)> onValue;
    const TweenKind* kind = nullptr;  // null for a value tween
    TweenTrack track;                 // a value tween keeps its ends in from.x and to.x
    std::shared_ptr<LifeToken> life;     // the target's; null for an untargeted value tween
    const Trackable* key = nullptr;      // what kill(target) matches
    std::shared_ptr<TweenStatus> status;
    std::function<void()> onComplete;
    // Its entry in perTarget_ while it runs; entries with a running tween are never erased
    // and map nodes stay put.
    TargetList* targetList = nullptr;
    // The callbacks few tweens have, kept out of the slot so a crowd's slots stay small.
    struct Rare {
      std::function<void()> onUpdate, onKill;
    };
    std::unique_ptr<Rare> rare;
    Rare& rareOnes() {
      if (!rare) rare = std::make_unique<Rare>();
      return *rare;
    }
  };
  // Keeps slots in place while callbacks run (no reuse, no reset) and recycles once
  // the outermost callback returns.
  struct Busy {
    explicit Busy(Tweens& t) : t_(t) { ++t_.busy_; }
    ~Busy() {
      if (--t_.busy_ == 0) t_.sweep();
    }
    Tweens& t_;
  };

  TweenRef add(const TweenKind* kind, const Trackable* key, float duration);
  static bool gone(const Step& s) { return s.life && (!s.life->alive || s.life->retiring); }
  // The handle's tween while it runs (its step through `step`).
  Slot* live(const TweenRef& r, Step** step = nullptr);
  bool finiteDuration(float duration);
  void begin(std::uint32_t i);
  // Applies eased progress e; false if the tween ended meanwhile (a callback killed it).
  bool apply(std::uint32_t i, Step& h, Slot& s, float e);
  void advance(std::uint32_t i, Step& s, Slot& slot, float dt);
  // Ends a running tween: to its end with completion, or killed.
  void end(std::uint32_t i, bool complete);
  void finish(std::uint32_t i, bool completed);
  void sweep();
  // Lets go of everything the slot holds; only while none of its callbacks runs.
  static void clear(Slot& s);
  void forget(Slot& s, std::uint32_t i);

  const Clock& clock_;
  Log& log_;
  // Callbacks run from inside their slot, and new tweens must not move it. Index i of
  // both is one tween.
  // Chunks of the same length, so the frame's pass walks both side by side.
  StableVector<Step> steps_;
  StableVector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> ended_;  // finished while busy, recycled by sweep()
  // Running tweens by target, so killing one target's tweens (every destroyed object
  // asks) costs its own tweens, not a scan of the world's.
  // Pooled, so a crowd that starts its tweens on one frame costs no heap walks.
  std::unordered_map<const Trackable*, TargetList, std::hash<const Trackable*>, std::equal_to<>,
                     PoolAllocator<std::pair<const Trackable* const, TargetList>>>
      perTarget_;
  std::size_t running_ = 0;
  std::uint64_t serial_ = 0;
  int busy_ = 0;
};

}  // namespace kalkan
