#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"

namespace kalkan {

// Named scheduled calls, on scaled time. The rules (the game's code counts on each):
// - Calls fire in due-time order; equal due times fire in scheduling order.
// - Scheduling a name that is already pending adds another call; it does not replace
//   the first (cancel first to replace it).
// - A delay of 0 or less fires at the next run: later in this frame when asked before
//   the scheduled-calls stage, else on the next frame.
// - An infinite or NaN delay or period is refused by the caller (Component::schedule)
//   with one warning; nothing is scheduled.
// - A repeating call that falls due more than once in one long frame fires once per
//   period owed, each in its place in that order.
// - A call cancelled from inside a callback (its own or another's) never fires again,
//   not even for a period already owed.
// - A call scheduled from inside a callback with no delay left fires on the next run,
//   so a call that reschedules itself cannot hold a frame forever. The same goes for
//   repeating calls with a period of 0 or less: once a frame.
// - At time scale 0 calls with a delay wait; calls with none still fire, once a run.
// - Calls keep firing while their object is inactive. Once their owner is retiring (a
//   destroy without delay was asked) none fires again, not even one owed in this very
//   run; they end with their owner.
//
// A call belongs to an owner (a component, to the scene layer) and runs
// `call(owner, data)`. Its name must outlive it (the scene layer passes the registered
// operation's name). Pending calls sit in a binary heap keyed by (due, order); each
// owner keeps the slots of its own calls, so a cancel touches only that owner's.
class Scheduler {
 public:
  using Call = void (*)(Trackable& owner, const void* data);
  void schedule(Trackable& owner, std::string_view name, Call call, const void* data, double due, double period = -1.0);
  void cancel(const Trackable* owner, std::string_view name);
  void cancelAll(const Trackable* owner);
  bool isScheduled(const Trackable* owner, std::string_view name) const;
  bool isScheduled(const Trackable* owner) const;
  // Fires every call due at or before now.
  void run(double now);
  std::size_t pending() const { return live_; }
  // The owner's pending calls, soonest first (for the inspector).
  struct Pending {
    std::string_view op;
    double due;
    double period;  // negative: once
  };
  std::vector<Pending> pendingOf(const Trackable* owner) const;

 private:
  struct Entry {
    Trackable* owner = nullptr;
    std::string_view name;
    Call call = nullptr;
    const void* data = nullptr;
    double period = -1.0;
    std::uint32_t gen = 0;
    bool live = false;
  };
  struct Item {
    double due;
    std::uint64_t seq;
    std::uint32_t slot;
    std::uint32_t gen;
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  void push(double due, std::uint32_t slot, std::uint64_t seq);
  void release(std::uint32_t slot);
  void compactIfSparse();

  std::vector<Entry> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Item> heap_;
  std::unordered_map<const Trackable*, std::vector<std::uint32_t>> byOwner_;
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
};

}  // namespace kalkan
