#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/StableVector.h"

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
// - A crowd is spread over half its period: when more than kCrowd repeating calls of one
//   operation with one period fall due at the very same time (as when as many objects,
//   started on the same frame, ask for the same repeat), they are cut, in scheduling
//   order, into B batches of kCrowd (the last may be smaller); batch b is put off by
//   b/(2B) of a period, once, and repeats on that phase from then on. The first batch
//   keeps its time; none fires earlier than asked, nor half a period later; over a run
//   each fires as often as unspread, give or take its last period. One-off calls,
//   repeats with no period and smaller groups keep their times exactly.
// - Calls keep firing while their object is inactive. Once their owner is retiring (a
//   destroy without delay was asked) none fires again, not even one owed in this very
//   run; they end with their owner.
//
// A call belongs to an owner (a component, to the scene layer) and runs
// `call(owner, data)`. Its name must outlive it (the scene layer passes the registered
// operation's name).
//
// Built for hundreds of thousands of pending calls: they wait in a ring of buckets of
// 1/128 s (a calendar, 32 s ahead; later ones in a heap until they come within it), so
// scheduling and firing cost the same however many wait. The calls due in one run are
// ordered by (due, order) in a small heap of their own. Each owner's calls are linked
// through their entries, so releasing one is constant time and a cancel touches only
// that owner's. Entries and bucket items live in fixed-size blocks that are reused and
// never move, so a growing world never copies what is already waiting.
class Scheduler {
 public:
  using Call = void (*)(Trackable& owner, const void* data);
  // Repeating calls due together beyond this many are spread (see above).
  static constexpr std::size_t kCrowd = 64;
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // `name` is kept by address (the registered operation's own string).
  void schedule(Trackable& owner, const std::string& name, Call call, const void* data, double due,
                float period = -1.0f);
  void cancel(const Trackable* owner, std::string_view name);
  void cancelAll(const Trackable* owner);
  // Drops every pending call of every owner at once (a world going away); not from inside
  // a call.
  void clear();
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
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  // 32 bytes: what is the same for many calls (the owner, the operation's name and
  // function) sits in tables of its own, so hundreds of thousands of pending calls take
  // half the memory and a cache line holds two.
  struct Entry {
    const void* data = nullptr;
    float period = -1.0f;
    std::uint32_t gen = 0;
    std::uint32_t prev = kNone, next = kNone;  // the owner's list; `next` links free entries
    std::uint32_t list = kNone;                // the owner's, in lists_; kNone: free
    std::uint32_t kind = 0;                    // name and function, in kinds_
  };
  struct Kind {
    const std::string* name;
    Call call;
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
  struct OwnerList {
    Trackable* owner = nullptr;  // null: free
    std::uint32_t head = kNone;
    std::uint32_t count = 0;
  };
  // The owner's list, made on its first call; the last owner asked is kept at hand, since
  // an owner often schedules several calls in a row.
  std::uint32_t listOf(Trackable* owner);
  void dropList(std::uint32_t list);
  std::uint32_t kindOf(const std::string& name, Call call);
  Trackable* ownerOf(const Entry& e) const { return lists_[e.list].owner; }
  std::string_view nameOf(const Entry& e) const { return *kinds_[e.kind].name; }
  static constexpr std::uint32_t kBlockItems = 126;
  struct Block {
    std::uint32_t count = 0;
    std::uint32_t next = kNone;
    Item items[kBlockItems];
  };
  struct Bucket {
    std::uint32_t head = kNone, tail = kNone;
  };
  static constexpr std::size_t kBuckets = 4096;
  static constexpr double kTicksPerSecond = 128.0;

  Entry& entry(std::uint32_t i) { return entries_[i]; }
  const Entry& entry(std::uint32_t i) const { return entries_[i]; }
  Block& block(std::uint32_t i) { return *blocks_[i]; }
  std::uint32_t newEntry();
  std::uint32_t newBlock();
  bool stale(const Item& i) const { return entry(i.slot).gen != i.gen; }
  static std::int64_t tickOf(double due);
  // Files an item under its bucket (or the far heap); one due before the cursor goes
  // to the cursor's bucket.
  void file(const Item& item);
  void append(Bucket& b, const Item& item);
  // Moves the bucket's items due by `limit` into the run's heap (all of them when
  // `limit` is null), keeping the rest (stale ones are dropped).
  void drain(Bucket& b, const double* limit, std::vector<Item>& into);
  void release(std::uint32_t slot);
  // Frees the entry alone (its owner's list is the caller's business).
  void freeEntry(std::uint32_t slot);
  void compactIfSparse();
  // Spreads the crowds among the calls gathered for this run; those put off past `limit`
  // wait in the ring.
  void spreadCrowds(double limit);
  template <class F>
  void forEachItem(F&& f) const;

  StableVector<Entry, 12> entries_;
  std::uint32_t freeEntry_ = kNone;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::uint32_t freeBlock_ = kNone;
  std::vector<Bucket> buckets_;
  std::int64_t cursor_ = 0;     // tick of the earliest bucket that may hold items
  std::vector<Item> far_;       // heap of items beyond the ring
  // The calls due in the current run, sorted, and fired from `next_` on; repeats owed
  // again within the run wait in the heap `again_`.
  std::vector<Item> ready_;
  std::size_t next_ = 0;
  std::vector<Item> again_;
  const Trackable* lastOwner_ = nullptr;
  std::uint32_t lastList_ = kNone;
  std::vector<Item> keep_;      // scratch of drain
  std::vector<std::uint32_t> crowd_;  // scratch of spreadCrowds
  std::size_t items_ = 0;       // filed items, stale ones included
  std::vector<OwnerList> lists_;
  std::vector<std::uint32_t> freeLists_;
  std::unordered_map<const Trackable*, std::uint32_t> owners_;  // index in lists_
  std::vector<Kind> kinds_;
  std::unordered_map<const std::string*, std::uint32_t> kindByName_;  // first of a name's kinds
  std::uint32_t lastKind_ = kNone;
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
};

}  // namespace kalkan
