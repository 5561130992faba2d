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

constexpr int kCellBias = 1 << 20;  // cell coordinates live in 21 bits each
constexpr std::uint64_t kNoKey = ~0ull;
constexpr float kMaxSpeed = 1e4f;
// A collider spanning more cells than this is kept out of the grid and tested alone.
constexpr int kMaxSpanPerAxis = 8;
constexpr int kMaxSpanCells = 64;

inline float comp(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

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

inline std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 31;
  k *= 0x9E3779B97F4A7C15ull;
  return k ^ (k >> 29);
}

}  // namespace

Physics::Physics(Engine& engine) : engine_(engine) {}

void Physics::stepOwed() {
  Clock& clock = engine_.clock();
  fixedAccumulator_ += clock.deltaTime();
  const float fixed = clock.physicsStep();
  int guard = 0;
  while (fixedAccumulator_ + 1e-7 >= fixed && guard++ < 50) {
    fixedAccumulator_ -= fixed;
    step(fixed);
  }
  if (guard >= 50) fixedAccumulator_ = 0;  // a huge frame: drop the debt, don't spiral
}

Physics::~Physics() {
  // Normally empty by now: the engine disables every object first.
  for (Collider* c : colliders_) {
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
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  c.serial_ = nextSerial_++;
  c.slot_ = slot;
  c.dense_ = static_cast<std::uint32_t>(colliders_.size());
  c.physics_ = this;
  slots_[slot] = {&c, c.serial_};
  colliders_.push_back(&c);
  ++version_;
}

void Physics::remove(Collider& c) {
  if (!c.serial_ || c.physics_ != this) return;
  slots_[c.slot_] = {};
  freeSlots_.push_back(c.slot_);
  Collider* last = colliders_.back();
  colliders_[c.dense_] = last;
  last->dense_ = c.dense_;
  colliders_.pop_back();
  c.serial_ = 0;
  ++version_;
}

void Physics::add(RigidBody& b) {
  if (b.dense_ >= 0) return;
  b.dense_ = static_cast<int>(bodies_.size());
  b.physics_ = this;
  bodies_.push_back(&b);
  ++bodyEpoch_;
  ++version_;
}

void Physics::remove(RigidBody& b) {
  if (b.dense_ < 0 || b.physics_ != this) return;
  RigidBody* last = bodies_.back();
  bodies_[static_cast<std::size_t>(b.dense_)] = last;
  last->dense_ = b.dense_;
  bodies_.pop_back();
  b.dense_ = -1;
  ++bodyEpoch_;
  ++version_;
}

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

void Physics::ignoreLayers(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (ignore) {
    ignoreMatrix_[a] |= 1u << b;
    ignoreMatrix_[b] |= 1u << a;
  } else {
    ignoreMatrix_[a] &= ~(1u << b);
    ignoreMatrix_[b] &= ~(1u << a);
  }
}

bool Physics::layersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (ignoreMatrix_[a] & (1u << b)) == 0;
}

void Physics::setCellSize(float metres) {
  if (!std::isfinite(metres)) return;
  cellSize_ = std::clamp(metres, 0.25f, 1000.0f);
  snapFresh_ = false;
}

// ---- step ------------------------------------------------------------------------

void Physics::step(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  ++steps_;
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
  snapFresh_ = false;
}

void Physics::integrate(float dt) {
  for (RigidBody* b : bodies_) {
    b->stepVelocity_ = b->velocity_;
    if (b->scripted) {
      b->pending_ = {};
      continue;
    }
    SceneObject& o = b->object();
    if (o.destroyPending()) continue;
    Vec3 acc = b->pending_;
    b->pending_ = {};
    if (b->falls) acc += gravity_;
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
  if (!snapFresh_ || snapFrame_ != engine_.clock().frameCount() || snapVersion_ != version_) buildSnapshot();
}

void Physics::buildSnapshot() {
  proxies_.clear();
  if (bodyProxies_.size() < bodies_.size()) bodyProxies_.resize(bodies_.size());
  for (auto& v : bodyProxies_) v.clear();
  for (Collider* c : colliders_) {
    SceneObject& o = c->object();
    if (o.destroyPending()) continue;  // leaves silently, like a disabled collider
    WorldShape s = c->worldShape();
    if (!s.isFinite()) continue;
    Proxy p{};
    p.collider = c;
    p.object = &o;
    p.body = attachedBody(*c);
    p.handle = {c->slot_, c->serial_};
    p.shape = s;
    p.box = s.bounds();
    p.layer = o.layer();
    p.trigger = c->isTrigger;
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
  const float inv = 1.0f / cellSize_;
  float big = std::numeric_limits<float>::max();
  gridBounds_ = {{big, big, big}, {-big, -big, -big}};
  std::size_t total = 0;
  for (std::uint32_t i = 0; i < proxies_.size(); ++i) {
    Proxy& p = proxies_[i];
    int cells = 1;
    bool large = false;
    for (int a = 0; a < 3; ++a) {
      p.cmin[a] = cellCoord(comp(p.box.min, a), inv);
      p.cmax[a] = cellCoord(comp(p.box.max, a), inv);
      int span = p.cmax[a] - p.cmin[a] + 1;
      if (span > kMaxSpanPerAxis) large = true;
      cells *= std::min(span, kMaxSpanCells + 1);
    }
    p.large = large || cells > kMaxSpanCells;
    if (p.large) {
      large_.push_back(i);
      continue;
    }
    total += static_cast<std::size_t>(cells);
    gridBounds_.min = {std::min(gridBounds_.min.x, p.box.min.x), std::min(gridBounds_.min.y, p.box.min.y),
                       std::min(gridBounds_.min.z, p.box.min.z)};
    gridBounds_.max = {std::max(gridBounds_.max.x, p.box.max.x), std::max(gridBounds_.max.y, p.box.max.y),
                       std::max(gridBounds_.max.z, p.box.max.z)};
  }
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
          entrySlots_.push_back(static_cast<std::uint32_t>(h));
        }
  }
  std::uint32_t run = 0;
  for (std::uint32_t h : occupied_) {
    CellRange& c = cells_[h];
    c.start = run;
    run += c.count;
    c.count = 0;
  }
  cellItems_.resize(run);
  std::size_t k = 0;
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
  visitMark_.assign(proxies_.size(), 0);
  visitStamp_ = 0;
}

const Physics::CellRange* Physics::cell(std::uint64_t key) const {
  std::uint64_t h = mix(key) & cellMask_;
  while (cells_[h].key != kNoKey) {
    if (cells_[h].key == key) return &cells_[h];
    h = (h + 1) & cellMask_;
  }
  return nullptr;
}

template <class F>
void Physics::forEachInBox(const Aabb& box, F&& visit) {
  if (++visitStamp_ == 0) {
    std::fill(visitMark_.begin(), visitMark_.end(), 0u);
    visitStamp_ = 1;
  }
  for (std::uint32_t l : large_)
    if (proxies_[l].box.overlaps(box)) visit(l);
  const float inv = 1.0f / cellSize_;
  int lo[3], hi[3];
  double count = 1;
  for (int a = 0; a < 3; ++a) {
    lo[a] = cellCoord(comp(box.min, a), inv);
    hi[a] = cellCoord(comp(box.max, a), inv);
    count *= static_cast<double>(hi[a] - lo[a] + 1);
  }
  if (count > static_cast<double>(cellItems_.size())) {
    // Wider than the populated grid: a straight pass is cheaper.
    for (std::uint32_t i = 0; i < proxies_.size(); ++i)
      if (!proxies_[i].large && proxies_[i].box.overlaps(box)) visit(i);
    return;
  }
  for (int x = lo[0]; x <= hi[0]; ++x)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int z = lo[2]; z <= hi[2]; ++z) {
        const CellRange* r = cell(cellKey(x, y, z));
        if (!r) continue;
        for (std::uint32_t k = r->start; k < r->start + r->count; ++k) {
          std::uint32_t i = cellItems_[k];
          if (visitMark_[i] == visitStamp_) continue;
          visitMark_[i] = visitStamp_;
          if (proxies_[i].box.overlaps(box)) visit(i);
        }
      }
}

void Physics::resolvePenetrations() {
  bool movedAny = false;
  for (int iter = 0; iter < 4; ++iter) {
    bool moved = false;
    for (std::size_t bi = 0; bi < bodies_.size(); ++bi) {
      RigidBody* b = bodies_[bi];
      if (b->scripted || bodyProxies_[bi].empty()) continue;
      float wb = b->invMass();
      for (std::uint32_t pi : bodyProxies_[bi]) {
        Aabb query = proxies_[pi].box;
        Vec3 m{contactOffset_, contactOffset_, contactOffset_};
        query.min -= m;
        query.max += m;
        forEachInBox(query, [&](std::uint32_t j) {
          const Proxy& o = proxies_[j];
          const Proxy& p = proxies_[pi];
          if (j == pi || o.trigger || o.object == p.object || o.body == b || !layersCollide(p.layer, o.layer)) return;
          ShapeContact sc;
          if (!shapeContact(p.shape, o.shape, 0.0f, sc) || sc.depth <= 1e-5f) return;
          float share = 1.0f;
          if (o.body && !o.body->scripted) {
            float wo = o.body->invMass();
            share = safeDiv(wb, wb + wo, 0.5f);
          }
          Vec3 push = sc.normal * (sc.depth * share);
          SceneObject& bo = b->object();
          bo.setPosition(bo.position() + push);
          for (std::uint32_t k : bodyProxies_[bi]) {
            proxies_[k].shape.translate(push);
            proxies_[k].box.min += push;
            proxies_[k].box.max += push;
          }
          float vn = dot(b->velocity_, sc.normal);
          if (vn < 0) b->velocity_ -= sc.normal * vn;
          moved = true;
        });
      }
    }
    if (!moved) break;
    movedAny = true;
  }
  if (movedAny) buildGrid();
}

void Physics::considerPair(std::uint32_t i, std::uint32_t j) {
  const Proxy& P = proxies_[i];
  const Proxy& Q = proxies_[j];
  if (P.object == Q.object || (P.body && P.body == Q.body) || !layersCollide(P.layer, Q.layer)) return;
  bool trigger = P.trigger || Q.trigger;
  if (!trigger && !P.body && !Q.body) return;
  ShapeContact sc;
  if (!shapeContact(P.shape, Q.shape, trigger ? 0.0f : contactOffset_, sc)) return;
  if (P.handle.serial < Q.handle.serial) {
    found_.push_back({i, j, trigger, sc});
  } else {
    sc.normal = -sc.normal;
    found_.push_back({j, i, trigger, sc});
  }
}

void Physics::findPairs() {
  found_.clear();
  const float skin = contactOffset_;
  for (std::uint32_t h : occupied_) {
    const CellRange& cr = cells_[h];
    if (cr.count < 2) continue;
    int c[3];
    decodeKey(cr.key, c);
    const std::uint32_t* items = cellItems_.data() + cr.start;
    for (std::uint32_t a = 0; a < cr.count; ++a)
      for (std::uint32_t b = a + 1; b < cr.count; ++b) {
        std::uint32_t i = items[a], j = items[b];
        const Proxy& P = proxies_[i];
        const Proxy& Q = proxies_[j];
        // A pair sharing several cells is handled in the first of them only.
        if (std::max(P.cmin[0], Q.cmin[0]) != c[0] || std::max(P.cmin[1], Q.cmin[1]) != c[1] ||
            std::max(P.cmin[2], Q.cmin[2]) != c[2])
          continue;
        if (P.box.overlaps(Q.box, skin)) considerPair(i, j);
      }
  }
  for (std::uint32_t l : large_)
    for (std::uint32_t j = 0; j < proxies_.size(); ++j) {
      if (j == l || (proxies_[j].large && j < l)) continue;
      if (proxies_[l].box.overlaps(proxies_[j].box, skin)) considerPair(l, j);
    }
}

void Physics::collectEvents() {
  events_.clear();
  auto velocity = [](const Proxy& p) { return p.body ? p.body->stepVelocity_ : Vec3{}; };
  for (const Found& f : found_) {
    const Proxy& A = proxies_[f.i];
    const Proxy& B = proxies_[f.j];
    PairKey key{A.handle.serial, B.handle.serial};
    PendingEvent ev{EventKind::ZoneEnter, key, A.handle, B.handle, f.contact, velocity(A), velocity(B)};
    auto [it, inserted] = contacts_.try_emplace(key, Touching{A.handle, B.handle, f.trigger, steps_});
    Touching& c = it->second;
    if (!inserted) {
      if (c.seen == steps_) continue;  // found twice in one step
      c.seen = steps_;
      if (c.trigger == f.trigger) {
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
  auto phase = [](EventKind k) { return k == EventKind::ZoneLeave ? 0 : k == EventKind::ZoneStay ? 2 : 1; };
  std::sort(events_.begin(), events_.end(), [&](const PendingEvent& x, const PendingEvent& y) {
    int px = phase(x.kind), py = phase(y.kind);
    if (px != py) return px < py;
    if (x.key.lo != y.key.lo) return x.key.lo < y.key.lo;
    return x.key.hi < y.key.hi;
  });
}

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

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
                      unsigned layerMask, bool hitTriggers) {
  hit = {};
  if (!origin.isFinite() || std::isnan(maxDistance) || maxDistance < 0) return false;
  Vec3 d = direction.normalized();
  if (d.sqrMagnitude() < 0.5f) return false;  // zero or non-finite direction
  float best = std::min(maxDistance, std::numeric_limits<float>::max());
  ensureSnapshot();

  long bestIdx = -1;
  Vec3 bestNormal;
  auto test = [&](std::uint32_t i) {
    const Proxy& p = proxies_[i];
    if (!passes(p, layerMask, hitTriggers)) return;
    float t0, t1, t;
    Vec3 n;
    if (!rayAabb(origin, d, p.box, best, t0, t1)) return;
    if (!rayShape(origin, d, best, p.shape, t, n)) return;
    // Equal distances go to the collider that joined first, whatever the visiting order.
    if (bestIdx < 0 || t < best || (t == best && p.handle.serial < proxies_[bestIdx].handle.serial)) {
      best = t;
      bestIdx = i;
      bestNormal = n;
    }
  };

  for (std::uint32_t l : large_) test(l);
  float t0, t1;
  if (!cellItems_.empty() && rayAabb(origin, d, gridBounds_, best, t0, t1)) {
    const float cs = cellSize_, inv = 1.0f / cellSize_;
    double cellsOnPath = (static_cast<double>(t1) - t0) * inv * 3.0 + 3.0;
    if (cellsOnPath > static_cast<double>(proxies_.size())) {
      for (std::uint32_t i = 0; i < proxies_.size(); ++i)
        if (!proxies_[i].large) test(i);
    } else {
      if (++visitStamp_ == 0) {
        std::fill(visitMark_.begin(), visitMark_.end(), 0u);
        visitStamp_ = 1;
      }
      Vec3 start = origin + d * t0;
      int c[3], lo[3], hi[3], stepDir[3];
      float tMax[3], tDelta[3];
      for (int a = 0; a < 3; ++a) {
        lo[a] = cellCoord(comp(gridBounds_.min, a), inv);
        hi[a] = cellCoord(comp(gridBounds_.max, a), inv);
        c[a] = std::clamp(cellCoord(comp(start, a), inv), lo[a], hi[a]);
        float da = comp(d, a), oa = comp(origin, a);
        if (std::fabs(da) < 1e-12f) {
          stepDir[a] = 0;
          tMax[a] = tDelta[a] = std::numeric_limits<float>::max();
        } else {
          stepDir[a] = da > 0 ? 1 : -1;
          float boundary = (static_cast<float>(c[a]) + (da > 0 ? 1.0f : 0.0f)) * cs;
          tMax[a] = (boundary - oa) / da;
          tDelta[a] = cs / std::fabs(da);
        }
      }
      for (;;) {
        if (const CellRange* r = cell(cellKey(c[0], c[1], c[2])))
          for (std::uint32_t k = r->start; k < r->start + r->count; ++k) {
            std::uint32_t i = cellItems_[k];
            if (visitMark_[i] == visitStamp_) continue;
            visitMark_[i] = visitStamp_;
            test(i);
          }
        int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        float tNext = tMax[a];
        // Nothing in a later cell can be nearer than a hit already inside this one.
        if ((bestIdx >= 0 && best <= tNext) || tNext > t1 || stepDir[a] == 0) break;
        c[a] += stepDir[a];
        if (c[a] < lo[a] || c[a] > hi[a]) break;
        tMax[a] += tDelta[a];
      }
    }
  }
  if (bestIdx < 0) return false;
  const Proxy& p = proxies_[static_cast<std::size_t>(bestIdx)];
  hit.collider = p.collider;
  hit.object = p.object;
  hit.point = origin + d * best;
  hit.normal = bestNormal;
  hit.distance = best;
  return true;
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, unsigned layerMask,
                                              bool hitTriggers) {
  std::vector<Collider*> out;
  if (!center.isFinite() || !std::isfinite(radius) || radius < 0) return out;
  ensureSnapshot();
  WorldShape s;
  s.kind = WorldShape::Sphere;
  s.a = center;
  s.radius = radius;
  std::vector<std::uint32_t> hits;
  forEachInBox(s.bounds(), [&](std::uint32_t i) {
    const Proxy& p = proxies_[i];
    if (!passes(p, layerMask, hitTriggers)) return;
    ShapeContact sc;
    if (shapeContact(s, p.shape, 0.0f, sc)) hits.push_back(i);
  });
  std::sort(hits.begin(), hits.end(),
            [&](std::uint32_t x, std::uint32_t y) { return proxies_[x].handle.serial < proxies_[y].handle.serial; });
  out.reserve(hits.size());
  for (std::uint32_t i : hits) out.push_back(proxies_[i].collider);
  return out;
}

}  // namespace kalkan
