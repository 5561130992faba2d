#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kalkan {

class Component;
struct OpInfo;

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
// - Calls keep firing while their object is inactive; they end with their component.
//
// Pending calls sit in a binary heap keyed by (due, order); each component keeps the
// slots of its own calls, so a cancel touches only that component's calls.
class Scheduler {
 public:
  void schedule(Component& c, const OpInfo& op, double due, double period = -1.0);
  void cancel(const Component& c, std::string_view opName);
  void cancelAll(const Component& c);
  bool isScheduled(const Component& c, std::string_view opName) const;
  bool isScheduled(const Component& c) const;
  // Fires every call due at or before now.
  void run(double now);
  std::size_t pending() const { return live_; }
  // The component's pending calls, soonest first (for the inspector).
  struct Pending {
    std::string_view op;
    double due;
    double period;  // negative: once
  };
  std::vector<Pending> pendingOf(const Component& c) const;

 private:
  struct Entry {
    Component* comp = nullptr;
    const OpInfo* op = nullptr;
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
  std::unordered_map<const Component*, std::vector<std::uint32_t>> byComp_;
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
};

}  // namespace kalkan
