#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Contact.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"
#include "platform/physics/Shapes.h"

namespace kalkan {

class Engine;
class Collider;
class RigidBody;
class SceneObject;

// Colliders, contacts, ray casts and rigid bodies of the world.
//
// One step: bodies move (gravity, forces, drag), are pushed out of solid colliders, then
// contacts are dispatched: every trigger exit of the step, then every enter (trigger and
// collision), then the stays of pairs that were already touching before this step.
//
// Contacts:
//  - a trigger collider reports every other collider it overlaps, whether or not either
//    side has a body (the game's zones watch plain colliders);
//  - two solid colliders report a collision start when at least one has a body, once
//    per touching episode (touching: closer than contactOffset);
//  - events go to every component on both objects, enabled or not, so a behaviour can
//    switch itself on from a contact;
//  - a collider that leaves the world (disabled, its object deactivated or destroyed)
//    ends its contacts silently; when it comes back while still overlapping it enters
//    again. Handlers may disable, destroy and spawn freely: every event is checked
//    against the registry before it is delivered.
//
// Queries (castRay, overlapBall) see the world as of the last step or the first query
// of the frame, whichever came later, plus any collider that joined or left since;
// syncTransforms() makes the next query re-read every transform.
//
// Colliders without a body are kept, with their grid and the trigger pairs among them,
// from one step to the next and looked at again only when they change (joined, moved,
// re-parented, re-layered, reshaped, destroyed, or a body came or went above them); the
// objects tell the world of their moves. A step costs by the colliders with bodies and
// what they reach. Every visit in cell order follows the order colliders joined the
// list, so push-outs and contacts come out exactly as from one grid over everything.
class Physics : private ObjectWatcher {
 public:
  explicit Physics(Engine& engine);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // One fixed step of scaled time: bodies move, then contacts are dispatched.
  void step(float dt);
  // The frame's physics stage: as many fixed steps as the scaled time owes.
  void stepOwed();

  const Vec3& gravity() const { return gravity_; }
  void setGravity(const Vec3& g) {
    if (g.isFinite()) gravity_ = g;
  }
  // Layer pairs that ignore each other: no contacts, no push-out.
  void ignoreLayers(int a, int b, bool ignore = true);
  bool layersCollide(int a, int b) const;
  // Broad-phase cell edge in metres; a few times a typical character's width.
  void setCellSize(float metres);
  float contactOffset() const { return contactOffset_; }

  // The first collider hit within maxDistance (infinity: unbounded). A zero or
  // non-finite direction hits nothing.
  bool castRay(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
               unsigned layerMask = kAllLayers, bool hitTriggers = false);
  // Colliders touching the sphere, in the order they joined the world. The pointers are
  // good for this frame; hold them through Ref beyond it.
  std::vector<Collider*> overlapBall(const Vec3& center, float radius, unsigned layerMask = kAllLayers,
                                       bool hitTriggers = true);
  void syncTransforms() { snapFresh_ = false; }

  // Colliders in the world, in no particular order.
  const std::vector<Collider*>& colliders() const { return colliders_; }
  std::size_t colliderCount() const { return colliders_.size(); }
  std::size_t bodyCount() const { return bodies_.size(); }
  // Touching pairs remembered from the last step.
  std::size_t contactCount() const { return contacts_.size(); }
  std::uint64_t stepCount() const { return steps_; }

  // Membership, from the components' onActivate/onDeactivate.
  void add(Collider& c);
  void remove(Collider& c);
  // The collider's shape or trigger flag changed.
  void touch(Collider& c);
  void add(RigidBody& b);
  void remove(RigidBody& b);
  RigidBody* attachedBody(const Collider& c) const;

 private:
  struct Handle {
    std::uint32_t slot = 0;
    std::uint64_t serial = 0;
  };
  struct Slot {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
  };
  struct Proxy {
    Collider* collider;
    SceneObject* object;
    RigidBody* body;
    Handle handle;
    WorldShape shape;
    Aabb box;
    int layer;
    bool trigger;
    bool large;
    int cmin[3], cmax[3];
  };
  // A collider without a body, by slot.
  struct Kept {
    Proxy proxy{};
    std::uint64_t serial = 0;   // of the collider kept here; 0: none
    std::uint64_t changed = 0;  // the refresh that last changed it
    bool present = false;       // in the grid: finite and not being destroyed
  };
  struct KeptPair {
    Handle a, b;  // a joined the world first
  };
  struct CellRange {
    std::uint64_t key;
    std::uint32_t start, count;
  };
  struct PairKey {
    std::uint64_t lo, hi;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    std::size_t operator()(const PairKey& k) const {
      return static_cast<std::size_t>(k.lo * 0x9E3779B97F4A7C15ull ^ (k.hi + 0x7F4A7C15ull) * 0xC2B2AE3D27D4EB4Full);
    }
  };
  struct Touching {
    Handle a, b;  // a joined the world first
    bool trigger;
    std::uint64_t seen;
  };
  enum class EventKind { ZoneLeave, ZoneEnter, ContactStart, ZoneStay };
  struct PendingEvent {
    EventKind kind;
    PairKey key;
    Handle a, b;
    ShapeContact contact;  // normal from b towards a
    Vec3 velA, velB;
  };

  Collider* resolve(const Handle& h) const {
    return h.slot < slots_.size() && slots_[h.slot].serial == h.serial ? slots_[h.slot].collider : nullptr;
  }
  bool live(const Handle& h) const;
  void integrate(float dt);
  void buildSnapshot();
  void buildGrid();
  void ensureSnapshot();
  void resolvePenetrations();
  void findPairs();
  struct Found;
  bool considerPair(const Proxy& p, const Proxy& q, Found& out) const;
  void considerOrdered(const Proxy& p, const Proxy& q);
  bool before(const Proxy& p, const Proxy& q) const;
  const CellRange* cell(std::uint64_t key) const;
  const std::vector<std::uint32_t>* keptCell(std::uint64_t key) const;
  bool passes(const Proxy& p, unsigned layerMask, bool hitTriggers) const;
  void nextVisit();
  template <class F>
  void forEachInBox(const Aabb& box, F&& visit);
  template <class F>
  void forEachKeptNear(const Proxy& p, F&& visit);
  void sortByJoining(std::vector<const Proxy*>& v, std::size_t from) const;

  // The store of colliders without a body.
  void objectChanged(SceneObject& o) override;
  void markChanged(Collider& c);
  void markTree(SceneObject& o);
  void refreshKept();
  void classify(Collider& c, std::vector<std::uint32_t>& changed);
  void place(Proxy& p) const;
  void keep(std::uint32_t slot);
  void unkeep(std::uint32_t slot);
  void findKeptPairs(std::uint32_t slot);
  void rebuildKept();
  void collectEvents();
  void deliver(const PendingEvent& e);
  void deliverSide(const PendingEvent& e, bool sideA);

  Engine& engine_;
  Vec3 gravity_{0, -9.81f, 0};
  float cellSize_ = 4.0f;
  float contactOffset_ = 0.01f;
  std::uint32_t ignoreMatrix_[32] = {};
  std::uint64_t steps_ = 0;
  double fixedAccumulator_ = 0;

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<Collider*> colliders_;
  std::vector<RigidBody*> bodies_;
  std::uint64_t nextSerial_ = 1;
  std::uint64_t version_ = 0;    // bumped when a collider or body joins or leaves
  std::uint64_t bodyEpoch_ = 0;  // bumped when a body joins or leaves

  // Snapshot of the world: shapes, the grid over them, and which proxies each body moves.
  std::vector<Proxy> proxies_;
  std::vector<std::uint32_t> large_;
  std::vector<CellRange> cells_;          // open-addressed by cell key
  std::vector<std::uint32_t> cellItems_;  // proxies, cell by cell
  std::vector<std::uint32_t> entrySlots_;
  std::vector<std::uint32_t> occupied_;   // table slots in use, in filling order
  std::uint64_t cellMask_ = 0;
  Aabb gridBounds_;
  std::vector<std::uint32_t> visitMark_;
  std::uint32_t visitStamp_ = 0;
  std::vector<std::vector<std::uint32_t>> bodyProxies_;
  std::uint64_t snapFrame_ = ~0ull;
  std::uint64_t snapVersion_ = ~0ull;
  bool snapFresh_ = false;

  struct Found {
    const Proxy* a;  // joined first
    const Proxy* b;
    bool trigger;
    ShapeContact contact;
  };
  std::vector<Found> found_;

  std::vector<Kept> kept_;  // by slot
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> keptCells_;  // cell key -> slots
  std::vector<std::uint32_t> keptLarge_;
  std::size_t keptEntries_ = 0;  // slots in cells, counted once per cell
  std::size_t keptPresent_ = 0;
  Aabb keptBounds_;               // holds every kept box (may be larger)
  std::vector<std::uint32_t> keptMark_;
  std::vector<Handle> changed_;    // colliders to look at again
  std::vector<Collider*> movers_;  // colliders with a body
  std::vector<KeptPair> keptPairs_;  // kept pairs with a trigger that touch
  std::uint64_t refreshes_ = 0;
  bool keptStale_ = true;
  bool pairsStale_ = false;  // a kept collider left: drop its pairs  // grid and pairs are rebuilt whole (cell size or layer rules changed)
  std::vector<const Proxy*> order_;  // scratch
  std::unordered_map<PairKey, Touching, PairHash> contacts_;
  std::vector<PendingEvent> events_;
};

}  // namespace kalkan
