#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kalkan {

// Named scheduled calls of component operations, on scaled time.
//
// Rules:
// - Calls fire in due-time order; equal due times fire in scheduling order.
// - A repeating call that falls due more than once in one long frame fires once per
//   period owed, each in its place in that order.
// - A call cancelled from inside a callback (its own or another's) never fires again,
//   not even for a period already owed.
// - A call scheduled from inside a callback with no delay left fires on the next run,
//   so a call that reschedules itself cannot hold a frame forever. The same goes for
//   repeating calls with a period of 0 or less: once a frame.
// - Calls keep firing while their object is inactive; they end with their owner.
//
// A call belongs to an owner (a component, to the scene layer; an opaque key here) and
// runs `call(owner, data)`. Its name must outlive it (the scene layer passes the
// registered operation's name). Pending calls sit in a binary heap keyed by (due, order);
// each owner keeps the slots of its own calls, so a cancel touches only that owner's.
class Scheduler {
 public:
  using Call = void (*)(void* owner, const void* data);
  void schedule(void* owner, std::string_view name, Call call, const void* data, double due, double period = -1.0);
  void cancel(const void* owner, std::string_view name);
  void cancelAll(const void* owner);
  bool isScheduled(const void* owner, std::string_view name) const;
  bool isScheduled(const void* owner) const;
  // Fires every call due at or before now.
  void run(double now);
  std::size_t pending() const { return live_; }
  // The owner's pending calls, soonest first (for the inspector).
  struct Pending {
    std::string_view op;
    double due;
    double period;  // negative: once
  };
  std::vector<Pending> pendingOf(const void* owner) const;

 private:
  struct Entry {
    void* owner = nullptr;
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
  std::unordered_map<const void*, std::vector<std::uint32_t>> byOwner_;
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
};

}  // namespace kalkan
