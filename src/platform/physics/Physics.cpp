/*
 * Runs the collision world at a fixed step: moves bodies, pushes solid shapes apart, tells
 * components who touched whom, and answers ray and ball queries. Colliders split into movers,
 * re-read at each snapshot, and kept ones, whose proxies, grid cells and pairs stay until a change
 * is queued. A step integrates, builds the snapshot, resolves overlaps, finds pairs, compares them
 * with contacts_ from the steps before and then delivers the events. Queries share that snapshot
 * and rebuild it when it is out of date. Slot and serial handles carry identity across steps,
 * because slots are reused and handlers may remove colliders.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

namespace {

// cellCoord clamps to ±(2^20 - 1), so a biased coordinate lies between 1 and 2^21 - 1 and cannot
// spill into its neighbour's bits. Three of them fill 63 bits, which leaves the top bit zero and
// keeps kNoKey from matching a real cell.
constexpr int kCellBias = 1 << 20;  // cell coordinates live in 21 bits each
constexpr std::uint64_t kNoKey = ~0ull;
constexpr float kMaxSpeed = 1e4f;
// A collider spanning more cells than this is kept out of the grid and tested alone.
constexpr int kMaxSpanPerAxis = 8;
// Both limits apply: 4 x 4 x 4 cells is 64 and stays in the grid, 5 x 4 x 4 is 80 and is large,
// and 9 x 1 x 1 is large by its one long axis.
constexpr int kMaxSpanCells = 64;
// A collider without a body that changed at two steps running is rebuilt at every step
// like a body's, until it has been still for this many steps.
constexpr std::uint64_t kSettleSteps = 50;
constexpr std::uint64_t kNever = ~0ull;

inline float comp(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Clamps before the cast, since converting an out-of-range float to int is undefined. Everything
// beyond the limit shares the border cell, which costs time but loses no overlap, as boxes are
// compared afterwards.
inline int cellCoord(float v, float inv) {
  float c = std::floor(v * inv);
  return static_cast<int>(clampf(c, -(kCellBias - 1), kCellBias - 1));
}

inline std::uint64_t cellKey(int x, int y, int z) {
  return (static_cast<std::uint64_t>(x + kCellBias) << 42) | (static_cast<std::uint64_t>(y + kCellBias) << 21) |
         static_cast<std::uint64_t>(z + kCellBias);
}

inline void decodeKey(std::uint64_t k, int c[3]) {
  const std::uint64_t m = (1ull << 21) - 1;
  c[0] = static_cast<int>((k >> 42) & m) - kCellBias;
  c[1] = static_cast<int>((k >> 21) & m) - kCellBias;
  c[2] = static_cast<int>(k & m) - kCellBias;
}

// The smallest box holding both.
inline Aabb merged(const Aabb& a, const Aabb& b) {
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
          {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

// The low bits of a key hold z alone, and the table index is taken from the low bits. Folding and
// multiplying brings x and y into them, so that a flat layout does not pile up in a few slots.
inline std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 31;
  k *= 0x9E3779B97F4A7C15ull;
  return k ^ (k >> 29);
}

}  // namespace

Physics::Physics(Engine& engine) : engine_(engine) {}

// Turns frame time into whole fixed steps and carries the rest over: with a step of 0.02, a frame
// of 0.05 runs two steps and leaves 0.01. The small tolerance keeps a rounding error from delaying
// a step that is due.
void Physics::stepOwed() {
  Clock& clock = engine_.clock();
  fixedAccumulator_ += clock.deltaTime();
  const float fixed = clock.physicsStep();
  int guard = 0;
  while (fixedAccumulator_ + 1e-7 >= fixed && guard++ < 50) {
    fixedAccumulator_ -= fixed;
    step(fixed);
  }
  // The guard reaches 50 only when 50 steps have run, and then even a remainder shorter than one
  // step is dropped.
  if (guard >= 50) fixedAccumulator_ = 0;  // a huge frame: drop the debt, don't spiral
}

// Colliders and bodies may outlive the world, so each is put back to its not-joined state. With
// serial_ at 0 or dense_ at -1, a later remove returns at once instead of reaching into freed
// lists.
Physics::~Physics() {
  // Normally empty by now: the engine disables every object first.
  for (Collider* c : colliders_) {
    if (c->kept_ || c->loose_) c->object().unwatch();
    c->kept_ = c->mover_ = c->loose_ = c->changed_ = false;
    c->serial_ = 0;
    c->physics_ = nullptr;
  }
  for (RigidBody* b : bodies_) {
    b->dense_ = -1;
    b->physics_ = nullptr;
  }
}

// ---- membership ------------------------------------------------------------------

void Physics::add(Collider& c) {
  if (c.serial_) return;
  // Slots are reused but serials are not, so a handle left from the slot's previous owner no
  // longer matches. kept_ and keptMark_ grow together with slots_ because the same index is used
  // in all three.
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    kept_.emplace_back();
    keptMark_.push_back(0);
  }
  c.serial_ = nextSerial_++;
  c.slot_ = slot;
  c.dense_ = static_cast<std::uint32_t>(colliders_.size());
  c.physics_ = this;
  slots_[slot] = {&c, c.serial_};
  colliders_.push_back(&c);
  ++version_;
  // Only queues the collider. Whether it is kept or a mover is decided at the next refresh, when
  // its body can be looked up.
  markChanged(c);
}

void Physics::remove(Collider& c) {
  if (!c.serial_ || c.physics_ != this) return;
  if (c.kept_ || c.loose_) c.object().unwatch();
  if (c.kept_) {
    // unkeep finds the cells through the stored proxy, so it has to run while the entry is intact.
    // Clearing the serial afterwards makes any remembered pair with this slot fail its check, even
    // if a new collider takes the slot first.
    unkeep(c.slot_);
    kept_[c.slot_].serial = 0;
  }
  if (c.mover_) std::erase(movers_, &c);
  c.kept_ = c.mover_ = c.loose_ = c.changed_ = false;
  c.lastChange_ = kNever;
  slots_[c.slot_] = {};
  freeSlots_.push_back(c.slot_);
  // Swap-remove: the last collider takes the hole and its dense_ follows. The joining list is
  // therefore in strict joining order only until something leaves; code that needs the true order
  // compares serials.
  Collider* last = colliders_.back();
  colliders_[c.dense_] = last;
  last->dense_ = c.dense_;
  colliders_.pop_back();
  c.serial_ = 0;
  // Proxies hold raw collider pointers, so a query after this must not reuse the snapshot. The new
  // version makes ensureSnapshot rebuild it.
  ++version_;
}

void Physics::touch(Collider& c) {
  // version_ is left alone, so queries against a snapshot that is still fresh go on seeing the old
  // shape until something else causes a rebuild.
  if (c.serial_ && c.physics_ == this) markChanged(c);
}

void Physics::add(RigidBody& b) {
  if (b.dense_ >= 0) return;
  b.dense_ = static_cast<int>(bodies_.size());
  b.physics_ = this;
  bodies_.push_back(&b);
  // The new epoch voids the attached-body cache of every collider at once. markTree then queues
  // those below this object, since kept ones may have to become movers.
  ++bodyEpoch_;
  ++version_;
  markTree(b.object());
}

void Physics::remove(RigidBody& b) {
  if (b.dense_ < 0 || b.physics_ != this) return;
  RigidBody* last = bodies_.back();
  bodies_[static_cast<std::size_t>(b.dense_)] = last;
  last->dense_ = b.dense_;
  bodies_.pop_back();
  b.dense_ = -1;
  // Colliders that cached this body would otherwise keep pointing at it. The epoch makes them
  // search again, and markTree lets those left without a body become kept.
  ++bodyEpoch_;
  ++version_;
  markTree(b.object());
}

// The first RigidBody going up the tree decides, even if it is not in this world: the search stops
// there with null and does not try a body further up. The cache is checked against the direct
// parent only; a change higher up is noticed when classify resets the epoch.
RigidBody* Physics::attachedBody(const Collider& c) const {
  const SceneObject* parent = c.object().parent();
  if (c.bodyEpoch_ == bodyEpoch_ && c.bodyParent_ == parent) return c.body_;
  RigidBody* found = nullptr;
  for (const SceneObject* o = &c.object(); o; o = o->parent())
    if (auto* rb = o->component<RigidBody>()) {
      found = rb->dense_ >= 0 && rb->physics_ == this ? rb : nullptr;
      break;
    }
  c.bodyEpoch_ = bodyEpoch_;
  c.bodyParent_ = parent;
  c.body_ = found;
  return found;
}

bool Physics::live(const Handle& h) const {
  Collider* c = resolve(h);
  return c && !c->object().destroyPending();
}

// The matrix is kept symmetric, so layersCollide gives the same answer whichever side comes first.
// Layers outside 0 to 31 are ignored here and collide with everything there. Kept pairs were
// filtered with the old matrix, hence the full rebuild.
void Physics::ignoreLayers(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (ignore) {
    ignoreMatrix_[a] |= 1u << b;
    ignoreMatrix_[b] |= 1u << a;
  } else {
    ignoreMatrix_[a] &= ~(1u << b);
    ignoreMatrix_[b] &= ~(1u << a);
  }
  keptStale_ = true;
}

bool Physics::layersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (ignoreMatrix_[a] & (1u << b)) == 0;
}

void Physics::setCellSize(float metres) {
  if (!std::isfinite(metres)) return;
  cellSize_ = std::clamp(metres, 0.25f, 1000.0f);
  // Both grids were laid out with the old size. The movers' grid comes back with the next
  // snapshot, and keptStale_ has the kept proxies placed again.
  snapFresh_ = false;
  keptStale_ = true;
}

// ---- the kept colliders ------------------------------------------------------------

void Physics::objectChanged(SceneObject& o) {
  for (const auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || !c->serial_ || c->physics_ != this) continue;
    // A restless one is rebuilt at every step anyway (and finds a body through the cache,
    // which a new parent or a body coming or going refreshes): it only stays restless.
    if (c->loose_) c->lastChange_ = steps_;
    else markChanged(*c);
  }
}

void Physics::markChanged(Collider& c) {
  // The flag limits a collider to one queue entry however often it moves between refreshes. The
  // entry is a handle, so one that leaves in the meantime is skipped when the queue is read.
  if (c.changed_) return;
  c.changed_ = true;
  changed_.push_back({c.slot_, c.serial_});
}

// A body came or went: the colliders it carries change sides.
void Physics::markTree(SceneObject& o) {
  objectChanged(o);
  for (SceneObject* k : o.children()) markTree(*k);
}

// Fills in the cell range from the box and decides whether the proxy is large. With a cell size of
// 2, a box from -1 to 5 on one axis covers cells -1 to 2, a span of 4.
void Physics::place(Proxy& p) const {
  const float inv = 1.0f / cellSize_;
  int cells = 1;
  bool large = false;
  for (int a = 0; a < 3; ++a) {
    p.cmin[a] = cellCoord(comp(p.box.min, a), inv);
    p.cmax[a] = cellCoord(comp(p.box.max, a), inv);
    int span = p.cmax[a] - p.cmin[a] + 1;
    if (span > kMaxSpanPerAxis) large = true;
    // Each factor is capped at 65, so the product stays below 275,000 and cannot overflow, yet a
    // single capped factor is already enough to pass the limit of 64.
    cells *= std::min(span, kMaxSpanCells + 1);
  }
  p.large = large || cells > kMaxSpanCells;
}

// Expects a filled-in proxy on a slot that is not present; a second call without unkeep would list
// the slot twice in its cells. Large proxies stay out of keptBounds_, because rays test them
// separately.
void Physics::keep(std::uint32_t slot) {
  Kept& k = kept_[slot];
  Proxy& p = k.proxy;
  place(p);
  k.present = true;
  ++keptPresent_;
  if (p.large) {
    keptLarge_.push_back(slot);
    return;
  }
  for (int x = p.cmin[0]; x <= p.cmax[0]; ++x)
    for (int y = p.cmin[1]; y <= p.cmax[1]; ++y)
      for (int z = p.cmin[2]; z <= p.cmax[2]; ++z) {
        keptCells_[cellKey(x, y, z)].push_back(slot);
        ++keptEntries_;
      }
  keptBounds_ = merged(keptBounds_, p.box);
}

void Physics::unkeep(std::uint32_t slot) {
  Kept& k = kept_[slot];
  if (!k.present) return;
  k.present = false;
  // The stamp lies one refresh ahead, so that the coming refresh, which first increments
  // refreshes_, sees this entry as changed and drops its pairs. pairsStale_ keeps that refresh
  // from returning early when nothing else is queued.
  k.changed = refreshes_ + 1;  // its pairs go at the next refresh
  pairsStale_ = true;
  --keptPresent_;
  const Proxy& p = k.proxy;
  if (p.large) {
    std::erase(keptLarge_, slot);
    return;
  }
  // Uses the cell range stored by keep, so the proxy must not be placed again in between or
  // entries would stay behind in the old cells. keptBounds_ is not shrunk here; it may be too wide
  // until the next rebuild, which only makes rays search a little more.
  for (int x = p.cmin[0]; x <= p.cmax[0]; ++x)
    for (int y = p.cmin[1]; y <= p.cmax[1]; ++y)
      for (int z = p.cmin[2]; z <= p.cmax[2]; ++z) {
        auto it = keptCells_.find(cellKey(x, y, z));
        if (it == keptCells_.end()) continue;
        auto& v = it->second;
        auto at = std::find(v.begin(), v.end(), slot);
        if (at == v.end()) continue;
        *at = v.back();
        v.pop_back();
        --keptEntries_;
        if (v.empty()) keptCells_.erase(it);
      }
}

// Which side a collider is on, and for a kept one its shape as it stands.
void Physics::classify(Collider& c, std::vector<std::uint32_t>& changed) {
  c.changed_ = false;
  const std::uint32_t slot = c.slot_;
  // A loose collider last changed at step 10 settles at step 61, the first for which 10 + 50 is
  // smaller. Otherwise a change looked at in step 11 after one in step 10 makes it restless, while
  // one in step 12 does not. Settling is not itself a change, so lastChange_ stays as it was.
  const bool settled = c.loose_ && c.lastChange_ + kSettleSteps < steps_;
  const bool restless = !settled && c.lastChange_ != kNever && c.lastChange_ + 1 >= steps_;
  if (!settled) c.lastChange_ = steps_;
  const bool watched = c.kept_ || c.loose_;
  const bool listed = c.kept_;  // its pairs go (and come back if it stays kept)
  if (c.kept_) {
    unkeep(slot);
    kept_[slot].serial = 0;
    // unkeep stamped the entry for the next refresh, but this one is already running. Without the
    // correction the pairs found now would be thrown away again next time.
    kept_[slot].changed = refreshes_;
    changed.push_back(slot);
    c.kept_ = false;
  }
  c.bodyEpoch_ = ~0ull;  // an ancestor may have been re-parented: look again
  const bool body = attachedBody(c) != nullptr;
  c.loose_ = !body && (restless || (c.loose_ && !settled));
  const bool mover = body || c.loose_;
  if (mover && !c.mover_) movers_.push_back(&c);
  if (!mover && c.mover_) std::erase(movers_, &c);
  c.mover_ = mover;
  // An object is watched exactly while its collider has no body, kept or loose. Those with a body
  // are read at every snapshot and need no notice, so watch and unwatch are called only when the
  // collider crosses over.
  if (body && watched) c.object().unwatch();
  if (!body && !watched) c.object().watch(*this);
  if (mover) return;
  // Set even if one of the returns below leaves the proxy out of the grid. The object stays
  // watched, so a later change, such as a shape that becomes finite, brings the collider back
  // here.
  c.kept_ = true;
  Kept& k = kept_[slot];
  k.serial = c.serial_;
  k.changed = refreshes_;
  // A slot that was kept before is already in the list; adding it again would record its pairs
  // twice.
  if (!listed) changed.push_back(slot);
  SceneObject& o = c.object();
  if (o.destroyPending()) return;  // leaves silently, like a disabled collider
  WorldShape s = c.worldShape();
  if (!s.isFinite()) return;
  Proxy& p = k.proxy;
  p = {};
  p.collider = &c;
  p.object = &o;
  p.body = nullptr;
  p.handle = {slot, c.serial_};
  p.shape = s;
  p.box = s.bounds();
  p.layer = o.layer();
  p.trigger = c.isTrigger;
  keep(slot);
}

// Places every present proxy again from its stored box, without asking the colliders for their
// shapes. The pairs are dropped too, and refreshKept finds them anew.
void Physics::rebuildKept() {
  keptCells_.clear();
  keptLarge_.clear();
  keptEntries_ = keptPresent_ = 0;
  keptPairs_.clear();
  const float big = std::numeric_limits<float>::max();
  // An inside-out box is the neutral start for merged: the first real box replaces it completely,
  // and an empty set adds nothing to the ray bounds.
  keptBounds_ = {{big, big, big}, {-big, -big, -big}};
  for (std::uint32_t slot = 0; slot < kept_.size(); ++slot) {
    Kept& k = kept_[slot];
    if (!k.present) continue;
    k.present = false;
    keep(slot);
  }
}

// Brings the kept colliders up to date with what changed since the last look, and their
// pairs with them.
void Physics::refreshKept() {
  // Movers send no notice for what matters here: a loose one that has been still long enough, or
  // one whose body is gone. Both are queued so that classify can move them to the kept side.
  for (Collider* m : movers_)
    if (m->loose_ ? m->lastChange_ + kSettleSteps < steps_ : !attachedBody(*m)) markChanged(*m);
  const bool whole = keptStale_;
  // The usual case for a still world, and the reason kept colliders cost so little: no shape is
  // read and no pair is tested.
  if (!whole && changed_.empty() && !pairsStale_) return;
  ++refreshes_;
  pairsStale_ = false;
  if (whole) {
    rebuildKept();
    keptStale_ = false;
  }
  std::vector<std::uint32_t> changed;
  // By index: classifying never adds to the queue, but keep it simple to reason about.
  for (std::size_t i = 0; i < changed_.size(); ++i)
    if (Collider* c = resolve(changed_[i]); c && c->changed_) classify(*c, changed);
  changed_.clear();
  // After a full rebuild there are no pairs left to filter, so every present slot counts as
  // changed. Otherwise only pairs with a changed or departed side are removed, and pairs between
  // two untouched colliders stay without a new shape test.
  if (whole) {
    changed.clear();
    for (std::uint32_t slot = 0; slot < kept_.size(); ++slot)
      if (kept_[slot].present) {
        kept_[slot].changed = refreshes_;
        changed.push_back(slot);
      }
  } else {
    std::erase_if(keptPairs_, [&](const KeptPair& kp) {
      const Kept& a = kept_[kp.a.slot];
      const Kept& b = kept_[kp.b.slot];
      return a.serial != kp.a.serial || b.serial != kp.b.serial || !a.present || !b.present ||
             a.changed >= refreshes_ || b.changed >= refreshes_;
    });
  }
  for (std::uint32_t slot : changed)
    if (kept_[slot].present) findKeptPairs(slot);
}

// The kept colliders whose box shares a cell with p's, each once (large ones: whose box
// is near), in no set order.
template <class F>
void Physics::forEachKeptNear(const Proxy& p, F&& visit) {
  const float skin = contactOffset_;
  for (std::uint32_t slot : keptLarge_)
    if (&kept_[slot].proxy != &p && p.box.overlaps(kept_[slot].proxy.box, skin)) visit(slot);
  if (p.large) {
    // Every kept collider near the box: through the cells it covers, unless there are more
    // of those than entries in the grid.
    const float inv = 1.0f / cellSize_;
    int lo[3], hi[3];
    // Counted as a double, because three spans of up to two million cells each would overflow an
    // int.
    double count = 1;
    for (int a = 0; a < 3; ++a) {
      lo[a] = cellCoord(comp(p.box.min, a) - 2 * skin, inv);
      hi[a] = cellCoord(comp(p.box.max, a) + 2 * skin, inv);
      count *= static_cast<double>(hi[a] - lo[a] + 1);
    }
    std::vector<std::uint32_t> near;
    if (count > static_cast<double>(keptEntries_)) {
      for (std::uint32_t slot = 0; slot < kept_.size(); ++slot)
        if (kept_[slot].present && !kept_[slot].proxy.large) near.push_back(slot);
    } else {
      // A slot is listed in every cell its box covers; the fresh stamp lets it into the candidates
      // once.
      nextVisit();
      for (int x = lo[0]; x <= hi[0]; ++x)
        for (int y = lo[1]; y <= hi[1]; ++y)
          for (int z = lo[2]; z <= hi[2]; ++z)
            if (const std::vector<std::uint32_t>* cell = keptCell(cellKey(x, y, z)))
              for (std::uint32_t slot : *cell)
                if (keptMark_[slot] != visitStamp_) {
                  keptMark_[slot] = visitStamp_;
                  near.push_back(slot);
                }
    }
    for (std::uint32_t slot : near)
      if (&kept_[slot].proxy != &p && p.box.overlaps(kept_[slot].proxy.box, skin)) visit(slot);
    return;
  }
  // The larger of the two lower corners names the first shared cell. If p covers x cells 0 to 2
  // and q covers 1 to 3, they share 1 and 2, and the pair is visited at 1 only. This needs no
  // marks.
  for (int x = p.cmin[0]; x <= p.cmax[0]; ++x)
    for (int y = p.cmin[1]; y <= p.cmax[1]; ++y)
      for (int z = p.cmin[2]; z <= p.cmax[2]; ++z) {
        const std::vector<std::uint32_t>* cell = keptCell(cellKey(x, y, z));
        if (!cell) continue;
        for (std::uint32_t slot : *cell) {
          const Proxy& q = kept_[slot].proxy;
          if (&q == &p) continue;
          // A pair sharing several cells is taken in the first of them only.
          if (std::max(p.cmin[0], q.cmin[0]) != x || std::max(p.cmin[1], q.cmin[1]) != y ||
              std::max(p.cmin[2], q.cmin[2]) != z)
            continue;
          if (p.box.overlaps(q.box, skin)) visit(slot);
        }
      }
}

// Called for changed slots only. If serials 3 and 7 both changed, the pass for 3 records the pair
// and the pass for 7 skips it. A partner that did not change gets no pass of its own, so the
// changed side records it whatever the serials.
void Physics::findKeptPairs(std::uint32_t slot) {
  const Kept& self = kept_[slot];
  const Proxy& p = self.proxy;
  forEachKeptNear(p, [&](std::uint32_t other) {
    const Kept& k = kept_[other];
    const Proxy& q = k.proxy;
    if (!p.trigger && !q.trigger) return;  // two plain colliders without bodies never touch
    // Both looked at in this refresh: the one that joined first takes the pair.
    if (k.changed >= refreshes_ && q.handle.serial < p.handle.serial) return;
    Found f;
    if (before(p, q) ? considerPair(p, q, f) : considerPair(q, p, f)) keptPairs_.push_back({f.a->handle, f.b->handle});
  });
}

const std::vector<std::uint32_t>* Physics::keptCell(std::uint64_t key) const {
  auto it = keptCells_.find(key);
  return it == keptCells_.end() ? nullptr : &it->second;
}

// ---- step ------------------------------------------------------------------------

void Physics::step(float dt) {
  // Written as a negation so that a NaN step is turned away as well as zero and negative ones.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  ++steps_;
  // The order matters: bodies move first so the snapshot holds their new places, and pairs are
  // sought after the push-out. Solids that were just separated still count as touching through the
  // contactOffset_ margin.
  integrate(dt);
  buildSnapshot();
  resolvePenetrations();
  findPairs();
  collectEvents();
  // Handlers run last and see the world as it stands; the event list is ours alone,
  // so queries from handlers may rebuild the snapshot freely.
  auto events = std::move(events_);
  for (const PendingEvent& e : events) deliver(e);
  events.clear();
  if (events_.empty()) events_ = std::move(events);  // keep the capacity
  // Handlers may have moved objects, so the next query has to read the world again.
  snapFresh_ = false;
}

void Physics::integrate(float dt) {
  for (RigidBody* b : bodies_) {
    // stepVelocity_ is the speed that events report. It is set before the push-out, which takes
    // the approaching part out of velocity_, so an impact can still be measured afterwards.
    b->stepVelocity_ = b->velocity_;
    if (b->scripted) {
      // A scripted body is not moved here. What was queued for it is dropped rather than saved up
      // for the day it stops being scripted.
      b->pending_ = {};
      continue;
    }
    SceneObject& o = b->object();
    if (o.destroyPending()) continue;
    Vec3 acc = b->pending_;
    b->pending_ = {};
    if (b->falls) acc += gravity_;
    // Velocity is updated first and the new value moves the object. From rest with an acceleration
    // of -10 and a step of 0.02, v becomes -0.2 and the object moves by -0.004. With a drag of 100
    // the factor below is 1/3, where 1 - drag*dt would be -1 and reverse the motion.
    Vec3 v = b->velocity_ + acc * dt;
    float drag = finiteOr(b->drag);
    if (drag > 0) v *= 1.0f / (1.0f + drag * dt);  // stable for any drag, unlike 1 - drag*dt
    if (!v.isFinite()) v = {};
    float speed = v.magnitude();
    if (speed > kMaxSpeed) v *= kMaxSpeed / speed;
    b->velocity_ = v;
    b->stepVelocity_ = v;
    o.setPosition(o.position() + v * dt);
  }
}

void Physics::ensureSnapshot() {
  // A snapshot serves queries for one frame unless a collider or body joins or leaves, a step ends
  // or the cell size changes. Moving an object does not count, so a second query in the same frame
  // may still see the old place.
  if (!snapFresh_ || snapFrame_ != engine_.clock().frameCount() || snapVersion_ != version_) buildSnapshot();
}

void Physics::buildSnapshot() {
  // Has to come first: it decides which colliders are in movers_, the list read below.
  refreshKept();
  proxies_.clear();
  // The outer list only grows, and the inner ones are cleared rather than freed, so their memory
  // is reused from step to step.
  if (bodyProxies_.size() < bodies_.size()) bodyProxies_.resize(bodies_.size());
  for (auto& v : bodyProxies_) v.clear();
  // In joining-list order, as every visit in cell order expects.
  std::sort(movers_.begin(), movers_.end(), [](const Collider* x, const Collider* y) { return x->dense_ < y->dense_; });
  for (Collider* c : movers_) {
    SceneObject& o = c->object();
    RigidBody* body = attachedBody(*c);
    // The collider was loose and has since come under a body, which objectChanged does not queue.
    // It stays a mover but changes to the unwatched kind, so the watch ends here.
    if (body && c->loose_) {
      c->loose_ = false;
      o.unwatch();
    }
    if (o.destroyPending()) continue;  // leaves silently, like a disabled collider
    WorldShape s = c->worldShape();
    if (!s.isFinite()) continue;
    Proxy p{};
    p.collider = c;
    p.object = &o;
    p.body = body;
    p.handle = {c->slot_, c->serial_};
    p.shape = s;
    p.box = s.bounds();
    p.layer = o.layer();
    p.trigger = c->isTrigger;
    // Lists for each body the proxies that can push it out of something: solid ones on bodies that
    // are not scripted. The index is that of the push just below.
    if (p.body && !p.body->scripted && !p.trigger)
      bodyProxies_[static_cast<std::size_t>(p.body->dense_)].push_back(static_cast<std::uint32_t>(proxies_.size()));
    proxies_.push_back(p);
  }
  buildGrid();
  snapFrame_ = engine_.clock().frameCount();
  snapVersion_ = version_;
  snapFresh_ = true;
}

void Physics::buildGrid() {
  large_.clear();
  float big = std::numeric_limits<float>::max();
  gridBounds_ = {{big, big, big}, {-big, -big, -big}};
  std::size_t total = 0;
  for (std::uint32_t i = 0; i < proxies_.size(); ++i) {
    Proxy& p = proxies_[i];
    place(p);
    if (p.large) {
      large_.push_back(i);
      continue;
    }
    total += static_cast<std::size_t>(p.cmax[0] - p.cmin[0] + 1) * static_cast<std::size_t>(p.cmax[1] - p.cmin[1] + 1) *
             static_cast<std::size_t>(p.cmax[2] - p.cmin[2] + 1);
    gridBounds_ = merged(gridBounds_, p.box);
  }
  // A power of two at least twice the number of entries: 20 entries give 64 slots. The table is at
  // most half full, so probing ends at a free slot, and the mask can replace a modulo.
  std::size_t size = 16;
  while (size < total * 2) size <<= 1;
  cells_.assign(size, CellRange{kNoKey, 0, 0});
  cellMask_ = size - 1;
  // Counting sort into cells: count per cell, lay the cells out, then place the proxies.
  entrySlots_.clear();
  occupied_.clear();
  for (const Proxy& p : proxies_) {
    if (p.large) continue;
    for (int x = p.cmin[0]; x <= p.cmax[0]; ++x)
      for (int y = p.cmin[1]; y <= p.cmax[1]; ++y)
        for (int z = p.cmin[2]; z <= p.cmax[2]; ++z) {
          std::uint64_t key = cellKey(x, y, z);
          std::uint64_t h = mix(key) & cellMask_;
          while (cells_[h].key != kNoKey && cells_[h].key != key) h = (h + 1) & cellMask_;
          if (cells_[h].key == kNoKey) {
            cells_[h].key = key;
            occupied_.push_back(static_cast<std::uint32_t>(h));
          }
          ++cells_[h].count;
          // Remembers the slot found for each entry, so the second pass needs no hashing. That
          // pass must walk the proxies in the same order and with the same number of cells.
          entrySlots_.push_back(static_cast<std::uint32_t>(h));
        }
  }
  // Counts of 2, 1 and 3 give starts of 0, 2 and 3. Each count is then reset to serve as the write
  // position and is back at its full value after the second pass.
  std::uint32_t run = 0;
  for (std::uint32_t h : occupied_) {
    CellRange& c = cells_[h];
    c.start = run;
    run += c.count;
    c.count = 0;
  }
  cellItems_.resize(run);
  std::size_t k = 0;
  // Going by rising index leaves every cell's items in the order of movers_, which forEachInBox
  // relies on when it skips sorting.
  for (std::uint32_t i = 0; i < proxies_.size(); ++i) {
    const Proxy& p = proxies_[i];
    if (p.large) continue;
    std::size_t n = static_cast<std::size_t>(p.cmax[0] - p.cmin[0] + 1) * static_cast<std::size_t>(p.cmax[1] - p.cmin[1] + 1) *
                    static_cast<std::size_t>(p.cmax[2] - p.cmin[2] + 1);
    for (std::size_t e = 0; e < n; ++e) {
      CellRange& c = cells_[entrySlots_[k++]];
      cellItems_[c.start + c.count++] = i;
    }
  }
  // Marks are compared with a stamp that only grows, shared with the kept colliders' marks.
  visitMark_.assign(proxies_.size(), 0);
}

const Physics::CellRange* Physics::cell(std::uint64_t key) const {
  std::uint64_t h = mix(key) & cellMask_;
  while (cells_[h].key != kNoKey) {
    if (cells_[h].key == key) return &cells_[h];
    h = (h + 1) & cellMask_;
  }
  return nullptr;
}

// A new stamp makes all marks outdated without clearing them. Zero is the unmarked value, so a
// wrapped stamp clears both arrays and starts at 1. The stamp is shared, so a walk started from
// inside another would make the outer one visit things twice.
void Physics::nextVisit() {
  if (++visitStamp_ == 0) {
    std::fill(visitMark_.begin(), visitMark_.end(), 0u);
    std::fill(keptMark_.begin(), keptMark_.end(), 0u);
    visitStamp_ = 1;
  }
}

void Physics::sortByJoining(std::vector<const Proxy*>& v, std::size_t from) const {
  std::sort(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(),
            [](const Proxy* x, const Proxy* y) { return x->collider->dense_ < y->collider->dense_; });
}

// Visits the colliders whose box overlaps `box`: the large ones, then cell by cell, each
// in joining-list order, as one grid over every collider would.
template <class F>
void Physics::forEachInBox(const Aabb& box, F&& visit) {
  nextVisit();
  // Borrows the member buffer for its capacity; both exits hand it back. The visitor must not add
  // or remove proxies, because the list holds pointers to them.
  std::vector<const Proxy*> order = std::move(order_);
  order.clear();
  for (std::uint32_t l : large_)
    if (proxies_[l].box.overlaps(box)) order.push_back(&proxies_[l]);
  for (std::uint32_t slot : keptLarge_)
    if (kept_[slot].proxy.box.overlaps(box)) order.push_back(&kept_[slot].proxy);
  sortByJoining(order, 0);
  const float inv = 1.0f / cellSize_;
  int lo[3], hi[3];
  double count = 1;
  for (int a = 0; a < 3; ++a) {
    lo[a] = cellCoord(comp(box.min, a), inv);
    hi[a] = cellCoord(comp(box.max, a), inv);
    count *= static_cast<double>(hi[a] - lo[a] + 1);
  }
  if (count > static_cast<double>(cellItems_.size() + keptEntries_)) {
    // Wider than the populated grid: a straight pass is cheaper.
    std::size_t from = order.size();
    // These are gathered without a test and compared with the box just before the visit, since the
    // visitor may shift proxies, as resolvePenetrations does.
    for (const Proxy& p : proxies_)
      if (!p.large) order.push_back(&p);
    for (const Kept& k : kept_)
      if (k.present && !k.proxy.large) order.push_back(&k.proxy);
    sortByJoining(order, from);
    for (std::size_t i = 0; i < order.size(); ++i)
      if (i < from || order[i]->box.overlaps(box)) visit(*order[i]);
    order_ = std::move(order);
    return;
  }
  for (const Proxy* p : order) visit(*p);
  for (int x = lo[0]; x <= hi[0]; ++x)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int z = lo[2]; z <= hi[2]; ++z) {
        const std::uint64_t key = cellKey(x, y, z);
        order.clear();
        if (const CellRange* r = cell(key))
          for (std::uint32_t k = r->start; k < r->start + r->count; ++k) {
            std::uint32_t i = cellItems_[k];
            if (visitMark_[i] == visitStamp_) continue;
            visitMark_[i] = visitStamp_;
            order.push_back(&proxies_[i]);
          }
        const std::size_t moving = order.size();
        if (const std::vector<std::uint32_t>* kc = keptCell(key))
          for (std::uint32_t slot : *kc) {
            if (keptMark_[slot] == visitStamp_) continue;
            keptMark_[slot] = visitStamp_;
            order.push_back(&kept_[slot].proxy);
          }
        // Movers already stand in order within a cell, so sorting is needed only if kept
        // colliders, stored in no particular order, were added.
        if (order.size() > moving) sortByJoining(order, 0);
        for (const Proxy* p : order)
          if (p->box.overlaps(box)) visit(*p);
      }
  order_ = std::move(order);
}

// Goes round the bodies up to four times, since freeing one overlap can cause another, and stops
// early after a round without a push. Only the body whose turn it is moves.
void Physics::resolvePenetrations() {
  bool movedAny = false;
  for (int iter = 0; iter < 4; ++iter) {
    bool moved = false;
    for (std::size_t bi = 0; bi < bodies_.size(); ++bi) {
      RigidBody* b = bodies_[bi];
      if (b->scripted || bodyProxies_[bi].empty()) continue;
      float wb = b->invMass();
      for (std::uint32_t pi : bodyProxies_[bi]) {
        // A copy, widened by the margin: the visitor shifts the proxy's own box while the search
        // is running.
        Aabb query = proxies_[pi].box;
        Vec3 m{contactOffset_, contactOffset_, contactOffset_};
        query.min -= m;
        query.max += m;
        forEachInBox(query, [&](const Proxy& o) {
          const Proxy& p = proxies_[pi];
          if (&o == &p || o.trigger || o.object == p.object || o.body == b || !layersCollide(p.layer, o.layer)) return;
          ShapeContact sc;
          if (!shapeContact(p.shape, o.shape, 0.0f, sc) || sc.depth <= 1e-5f) return;
          // Against a collider without a body or with a scripted one, this body takes the whole
          // push. Otherwise it takes its part by inverse mass, and the other follows in its own
          // turn. Two equal bodies overlapping by 0.4 move 0.2, then 0.1 of the 0.2 left, and so
          // on, so a little may remain for later steps.
          float share = 1.0f;
          if (o.body && !o.body->scripted) {
            float wo = o.body->invMass();
            share = safeDiv(wb, wb + wo, 0.5f);
          }
          Vec3 push = sc.normal * (sc.depth * share);
          SceneObject& bo = b->object();
          bo.setPosition(bo.position() + push);
          // The snapshot is not re-read between pushes, so the body's solid proxies are moved
          // along; the next test would otherwise see the old overlap and push again.
          for (std::uint32_t k : bodyProxies_[bi]) {
            proxies_[k].shape.translate(push);
            proxies_[k].box.min += push;
            proxies_[k].box.max += push;
          }
          // The normal points out of the other shape, so a negative value means moving into it.
          // Only that part is removed: a velocity of (3, -5, 0) on a floor with normal (0, 1, 0)
          // becomes (3, 0, 0) and the body keeps sliding.
          float vn = dot(b->velocity_, sc.normal);
          if (vn < 0) b->velocity_ -= sc.normal * vn;
          moved = true;
        });
      }
    }
    if (!moved) break;
    movedAny = true;
  }
  // findPairs reads cell ranges, and those still belong to the places before the pushes.
  if (movedAny) buildGrid();
}

// The order one grid over everything would take a pair in: a large collider first, else
// the one earlier in the joining list.
bool Physics::before(const Proxy& p, const Proxy& q) const {
  if (p.large != q.large) return p.large;
  return p.collider->dense_ < q.collider->dense_;
}

// Triggers need a real overlap, while solids count as touching within contactOffset_. The result
// has the lower serial first, so a pair gets the same key at every step; when the sides are
// swapped the normal is turned, so that it still points from b towards a.
bool Physics::considerPair(const Proxy& P, const Proxy& Q, Found& out) const {
  if (P.object == Q.object || (P.body && P.body == Q.body) || !layersCollide(P.layer, Q.layer)) return false;
  bool trigger = P.trigger || Q.trigger;
  if (!trigger && !P.body && !Q.body) return false;
  ShapeContact sc;
  if (!shapeContact(P.shape, Q.shape, trigger ? 0.0f : contactOffset_, sc)) return false;
  if (P.handle.serial < Q.handle.serial) {
    out = {&P, &Q, trigger, sc};
  } else {
    sc.normal = -sc.normal;
    out = {&Q, &P, trigger, sc};
  }
  return true;
}

void Physics::considerOrdered(const Proxy& p, const Proxy& q) {
  Found f;
  if (before(p, q) ? considerPair(p, q, f) : considerPair(q, p, f)) found_.push_back(f);
}

void Physics::findPairs() {
  found_.clear();
  const float skin = contactOffset_;
  // Colliders with bodies among themselves.
  for (std::uint32_t h : occupied_) {
    const CellRange& cr = cells_[h];
    // A cell with a single item has no pair to offer.
    if (cr.count < 2) continue;
    int c[3];
    decodeKey(cr.key, c);
    const std::uint32_t* items = cellItems_.data() + cr.start;
    for (std::uint32_t a = 0; a < cr.count; ++a)
      for (std::uint32_t b = a + 1; b < cr.count; ++b) {
        const Proxy& P = proxies_[items[a]];
        const Proxy& Q = proxies_[items[b]];
        // A pair sharing several cells is handled in the first of them only.
        if (std::max(P.cmin[0], Q.cmin[0]) != c[0] || std::max(P.cmin[1], Q.cmin[1]) != c[1] ||
            std::max(P.cmin[2], Q.cmin[2]) != c[2])
          continue;
        if (P.box.overlaps(Q.box, skin)) considerOrdered(P, Q);
      }
  }
  for (std::uint32_t l : large_)
    for (std::uint32_t j = 0; j < proxies_.size(); ++j) {
      // Two large proxies would meet once from each side, so the one with the lower index takes
      // the pair. Small ones are not in large_ and meet a large one only here.
      if (j == l || (proxies_[j].large && j < l)) continue;
      if (proxies_[l].box.overlaps(proxies_[j].box, skin)) considerOrdered(proxies_[l], proxies_[j]);
    }
  // Each of them against the kept colliders it reaches.
  for (const Proxy& p : proxies_) forEachKeptNear(p, [&](std::uint32_t slot) { considerOrdered(p, kept_[slot].proxy); });
  // The kept pairs, as the last look found them (their contact point is never delivered).
  for (const KeptPair& kp : keptPairs_) found_.push_back({&kept_[kp.a.slot].proxy, &kept_[kp.b.slot].proxy, true, {}});
}

void Physics::collectEvents() {
  events_.clear();
  auto velocity = [](const Proxy& p) { return p.body ? p.body->stepVelocity_ : Vec3{}; };
  for (const Found& f : found_) {
    const Proxy& A = *f.a;
    const Proxy& B = *f.b;
    // considerPair and the kept pairs both put the lower serial first, so lo and hi need no
    // sorting here.
    PairKey key{A.handle.serial, B.handle.serial};
    PendingEvent ev{EventKind::ZoneEnter, key, A.handle, B.handle, f.contact, velocity(A), velocity(B)};
    // contacts_ lives across steps and seen holds the last step a pair was found in. A new entry
    // is a start, an old one goes on, and one not seen in this step is handled by the sweep below.
    auto [it, inserted] = contacts_.try_emplace(key, Touching{A.handle, B.handle, f.trigger, steps_});
    Touching& c = it->second;
    if (!inserted) {
      if (c.seen == steps_) continue;  // found twice in one step
      c.seen = steps_;
      if (c.trigger == f.trigger) {
        // A lasting trigger overlap is reported again at each step, while a lasting solid contact
        // stays quiet after its start.
        if (c.trigger) {
          ev.kind = EventKind::ZoneStay;
          events_.push_back(ev);
        }
        continue;
      }
      // A side switched between trigger and solid: the old kind of contact ends.
      if (c.trigger) {
        ev.kind = EventKind::ZoneLeave;
        events_.push_back(ev);
      }
      c.trigger = f.trigger;
    }
    ev.kind = f.trigger ? EventKind::ZoneEnter : EventKind::ContactStart;
    events_.push_back(ev);
  }
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    const Touching& c = it->second;
    if (c.seen == steps_) {
      ++it;
      continue;
    }
    // Apart while both still in the world: an exit. Otherwise one side left: silence.
    if (c.trigger && live(c.a) && live(c.b))
      events_.push_back({EventKind::ZoneLeave, it->first, c.a, c.b, {}, {}, {}});
    it = contacts_.erase(it);
  }
  // Leaves go out first, then starts, then stays, so a pair that turned from trigger to solid
  // hears the end before the new contact. Within a phase the serials decide. A pair has at most
  // one event in each phase, so the order does not depend on how contacts_ is stored.
  auto phase = [](EventKind k) { return k == EventKind::ZoneLeave ? 0 : k == EventKind::ZoneStay ? 2 : 1; };
  std::sort(events_.begin(), events_.end(), [&](const PendingEvent& x, const PendingEvent& y) {
    int px = phase(x.kind), py = phase(y.kind);
    if (px != py) return px < py;
    if (x.key.lo != y.key.lo) return x.key.lo < y.key.lo;
    return x.key.hi < y.key.hi;
  });
}

// The side that joined first is told first. Its handlers may remove either collider, so
// deliverSide checks both again before the second side hears of it.
void Physics::deliver(const PendingEvent& e) {
  if (!live(e.a) || !live(e.b)) return;
  deliverSide(e, true);
  deliverSide(e, false);
}

void Physics::deliverSide(const PendingEvent& e, bool sideA) {
  const Handle& self = sideA ? e.a : e.b;
  const Handle& other = sideA ? e.b : e.a;
  if (!live(self) || !live(other)) return;
  SceneObject* obj = &resolve(self)->object();
  Contact col;
  // Filled in once for all components. The stored normal and velocities are from side A's view, so
  // side B gets the normal turned and the difference taken the other way round.
  if (e.kind == EventKind::ContactStart) {
    Collider* o = resolve(other);
    col.collider = o;
    col.object = &o->object();
    col.body = attachedBody(*o);
    col.point = e.contact.point;
    col.normal = sideA ? e.contact.normal : -e.contact.normal;
    col.relativeVelocity = sideA ? e.velB - e.velA : e.velA - e.velB;
  }
  // By index: a handler may add components to this object while we walk it.
  for (std::size_t i = 0;; ++i) {
    // Every call may have disabled, deactivated or destroyed either side.
    if (!live(self) || !live(other)) return;
    // Fetched anew on every round, because a handler that adds a component may have moved the
    // list's storage.
    const auto& comps = obj->components();
    if (i >= comps.size()) return;
    Component* c = comps[i].get();
    Collider& o = *resolve(other);
    switch (e.kind) {
      case EventKind::ZoneEnter: c->onZoneEnter(o); break;
      case EventKind::ZoneStay: c->onZoneStay(o); break;
      case EventKind::ZoneLeave: c->onZoneLeave(o); break;
      case EventKind::ContactStart: c->onContact(col); break;
    }
  }
}

// ---- queries ---------------------------------------------------------------------

// Layer and trigger flag are read live: a query right after a layer change honours it.
// The pointers are sound: a collider whose object is freed has left, which rebuilds.
bool Physics::passes(const Proxy& p, unsigned layerMask, bool hitTriggers) const {
  return (hitTriggers || !p.collider->isTrigger) && (layerMask & layerBit(p.object->layer())) != 0;
}

bool Physics::castRay(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
                      unsigned layerMask, bool hitTriggers) {
  hit = {};
  if (!origin.isFinite() || std::isnan(maxDistance) || maxDistance < 0) return false;
  Vec3 d = direction.normalized();
  if (d.sqrMagnitude() < 0.5f) return false;  // zero or non-finite direction
  // An infinite range is allowed; it becomes the largest float so that the arithmetic below stays
  // finite.
  float best = std::min(maxDistance, std::numeric_limits<float>::max());
  ensureSnapshot();

  const Proxy* bestProxy = nullptr;
  Vec3 bestNormal;
  // best shrinks with each hit, so later boxes and shapes beyond it are turned away early.
  auto test = [&](const Proxy& p) {
    if (!passes(p, layerMask, hitTriggers)) return;
    float t0, t1, t;
    Vec3 n;
    if (!rayAabb(origin, d, p.box, best, t0, t1)) return;
    if (!rayShape(origin, d, best, p.shape, t, n)) return;
    // Equal distances go to the collider that joined first, whatever the visiting order.
    if (!bestProxy || t < best || (t == best && p.handle.serial < bestProxy->handle.serial)) {
      best = t;
      bestProxy = &p;
      bestNormal = n;
    }
  };

  for (std::uint32_t l : large_) test(proxies_[l]);
  for (std::uint32_t slot : keptLarge_) test(kept_[slot].proxy);
  const Aabb bounds = merged(gridBounds_, keptBounds_);
  float t0, t1;
  if (cellItems_.size() + keptEntries_ > 0 && rayAabb(origin, d, bounds, best, t0, t1)) {
    const float cs = cellSize_, inv = 1.0f / cellSize_;
    // A rough upper count of the cells crossed, three axes' worth. A stretch of 100 with a cell
    // size of 2 gives 153; if fewer proxies than that exist, testing them one by one is less work
    // than walking.
    double cellsOnPath = (static_cast<double>(t1) - t0) * inv * 3.0 + 3.0;
    if (cellsOnPath > static_cast<double>(proxies_.size() + keptPresent_)) {
      for (const Proxy& p : proxies_)
        if (!p.large) test(p);
      for (const Kept& k : kept_)
        if (k.present && !k.proxy.large) test(k.proxy);
    } else {
      nextVisit();
      Vec3 start = origin + d * t0;
      int c[3], lo[3], hi[3], stepDir[3];
      float tMax[3], tDelta[3];
      for (int a = 0; a < 3; ++a) {
        lo[a] = cellCoord(comp(bounds.min, a), inv);
        hi[a] = cellCoord(comp(bounds.max, a), inv);
        // Rounding can put the entry point just outside the bounds, so the first cell is clamped
        // into the range that the walk checks.
        c[a] = std::clamp(cellCoord(comp(start, a), inv), lo[a], hi[a]);
        float da = comp(d, a), oa = comp(origin, a);
        // The ray runs along this axis's cell walls and does not cross them. The huge tMax keeps
        // the axis from being chosen, and stepDir 0 ends the walk if it is chosen after all.
        if (std::fabs(da) < 1e-12f) {
          stepDir[a] = 0;
          tMax[a] = tDelta[a] = std::numeric_limits<float>::max();
        } else {
          stepDir[a] = da > 0 ? 1 : -1;
          // Distances are measured from the ray's origin, like best. With a cell size of 2 and
          // cell 3, a ray going up meets the wall at 8 and one going down the wall at 6. From 7
          // with direction 1, tMax is 1 and each further wall is 2 away.
          float boundary = (static_cast<float>(c[a]) + (da > 0 ? 1.0f : 0.0f)) * cs;
          tMax[a] = (boundary - oa) / da;
          tDelta[a] = cs / std::fabs(da);
        }
      }
      for (;;) {
        const std::uint64_t key = cellKey(c[0], c[1], c[2]);
        if (const CellRange* r = cell(key))
          for (std::uint32_t k = r->start; k < r->start + r->count; ++k) {
            std::uint32_t i = cellItems_[k];
            if (visitMark_[i] == visitStamp_) continue;
            visitMark_[i] = visitStamp_;
            test(proxies_[i]);
          }
        if (const std::vector<std::uint32_t>* kc = keptCell(key))
          for (std::uint32_t slot : *kc) {
            if (keptMark_[slot] == visitStamp_) continue;
            keptMark_[slot] = visitStamp_;
            test(kept_[slot].proxy);
          }
        // Steps across the nearest wall, so cells come in the order in which the ray enters them.
        // That order is what allows the walk to stop early below.
        int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        float tNext = tMax[a];
        // Nothing in a later cell can be nearer than a hit already inside this one.
        if ((bestProxy && best <= tNext) || tNext > t1 || stepDir[a] == 0) break;
        c[a] += stepDir[a];
        if (c[a] < lo[a] || c[a] > hi[a]) break;
        tMax[a] += tDelta[a];
      }
    }
  }
  if (!bestProxy) return false;
  const Proxy& p = *bestProxy;
  hit.collider = p.collider;
  hit.object = p.object;
  hit.point = origin + d * best;
  hit.normal = bestNormal;
  hit.distance = best;
  return true;
}

std::vector<Collider*> Physics::overlapBall(const Vec3& center, float radius, unsigned layerMask,
                                              bool hitTriggers) {
  std::vector<Collider*> out;
  // A radius of zero is allowed and asks about a single point.
  if (!center.isFinite() || !std::isfinite(radius) || radius < 0) return out;
  ensureSnapshot();
  WorldShape s;
  s.kind = WorldShape::Sphere;
  s.a = center;
  s.radius = radius;
  std::vector<const Proxy*> hits;
  forEachInBox(s.bounds(), [&](const Proxy& p) {
    if (!passes(p, layerMask, hitTriggers)) return;
    ShapeContact sc;
    if (shapeContact(s, p.shape, 0.0f, sc)) hits.push_back(&p);
  });
  // Cell order depends on the grid size and on where things are. Sorting by serial gives callers
  // the colliders in the order they joined.
  std::sort(hits.begin(), hits.end(), [](const Proxy* x, const Proxy* y) { return x->handle.serial < y->handle.serial; });
  out.reserve(hits.size());
  for (const Proxy* p : hits) out.push_back(p->collider);
  return out;
}

}  // namespace kalkan
