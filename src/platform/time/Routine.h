#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"

namespace kalkan {

// A stepwise routine: a C++20 coroutine that suspends on `co_await wait(seconds)`
// (scaled time) or `co_await nextFrame()`. Started by Component::startRoutine, which
// runs it at once up to its first wait; owned by that component from then on.
class Routine {
 public:
  struct promise_type {
    double delay = 0.0;      // seconds to wait after the current suspension
    bool frameWait = false;  // wait for the next frame instead
    std::function<bool()> until;  // with frameWait: checked each frame, resumes once true
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().delay = seconds;
    h.promise().frameWait = false;
  }
  void await_resume() const noexcept {}
};

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().frameWait = true; }
  void await_resume() const noexcept {}
};

// Resumes on the first frame after the suspension at which `done` answers true. The
// predicate must stay safe to call for as long as the routine lives (capture owned
// state or checked references, never raw pointers).
struct WaitUntil {
  std::function<bool()> done;
  bool await_ready() const { return !done || done(); }
  void await_suspend(Routine::Handle h) {
    h.promise().frameWait = true;
    h.promise().until = std::move(done);
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> done) { return {std::move(done)}; }

// Handle to a started routine, for stopping one routine of a component.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

// Runs every live routine. A routine waiting for time resumes at the first run whose
// scaled time has reached its wake time; a frame wait resumes on the next frame (also at
// time scale 0). A routine whose owner is retiring (a destroy without delay was asked)
// is never resumed again; it is destroyed with its owner.
class RoutineRunner {
 public:
  ~RoutineRunner();
  RoutineId start(const Trackable& owner, Routine r, double now, std::uint64_t frame);
  void stop(RoutineId id);
  void stopAll(const Trackable* owner);
  void run(double now, std::uint64_t frame);
  std::size_t count() const { return live_; }
  bool isRunning(RoutineId id) const;
  // The owner's live routines and when each wakes (for the inspector): a time in
  // scaled seconds, or a frame number when it waits for frames.
  struct Waiting {
    std::uint64_t id;
    double wakeAt;
    std::uint64_t wakeFrame;
  };
  std::vector<Waiting> routinesOf(const Trackable* owner) const;

 private:
  struct Slot {
    Routine::Handle h;
    const Trackable* owner = nullptr;  // what the routine belongs to (a component, to the scene layer)
    double wakeAt = 0.0;
    std::uint64_t wakeFrame = 0;
    std::uint64_t id = 0;
    bool running = false;   // inside resume() right now
    bool doomed = false;    // stopped while running: destroy once it suspends
  };
  // Resumes one slot and books its next wait.
  void resume(std::size_t idx, double now, std::uint64_t frame);
  void destroy(std::size_t idx);

  std::vector<Slot> slots_;
  std::uint64_t nextId_ = 0;
  std::size_t live_ = 0;
  // Every slot below this one is taken: a start looks for the first free slot from here.
  std::size_t firstFree_ = 0;
  // Each owner's slots, in slot order: stopping one owner's routines reads only its own.
  std::unordered_map<const Trackable*, std::vector<std::size_t>> byOwner_;
};

}  // namespace kalkan
