/*
 * Steps a crowd of agents over a Detour navigation mesh, each agent holding a corridor of polygons
 * from where it stands to its target. A move request only queues a search; a later update plans it
 * within a budget, straightens the corridor into a few corners, steers towards them, and moves the
 * agent. Within one update the order matters: repair after a mesh change, plan, build the grid,
 * steer and move, push overlaps apart, then pull each position back onto the mesh. Steering reads
 * its neighbours from a packed copy taken before anyone moves, so the result does not depend on
 * the order of the slots.
 */
#include "platform/nav/NavCrowd.h"

#include "platform/nav/NavPoints.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalkan {

namespace {
// Counts polygons in a corridor as well as points of a straightened path. A route with more
// polygons comes back cut off, which plan() marks as partial, and it is planned again near its
// end.
constexpr int kMaxPath = 256;
// Where a new or displaced agent may be put back on the mesh.
constexpr float kPlaceExtents[3] = {4.0f, 3.0f, 4.0f};
// Neighbours are looked for within this many radii; separation acts over the same reach.
constexpr float kNeighbourRadii = 4.0f;
constexpr float kSeparationWeight = 1.0f;
constexpr int kCollisionPasses = 4;
// An agent's path start is optimised locally at most this often.
constexpr float kTopologyPeriod = 0.5f;
// Each pass resolves this share of an overlap: all of it makes the pile jitter.
constexpr float kCollisionResolve = 0.7f;
// A path that stops short of an unreachable target is planned again near its end, this often.
constexpr int kPartialLookAhead = 10;
constexpr float kPartialReplanDelay = 1.0f;

using namespace navpoints;

// The ground length of a walk from `from` through the points in turn.
float walkAlong(const Vec3& from, const Vec3* points, int n) {
  float total = 0.0f;
  Vec3 at = from;
  for (int i = 0; i < n; ++i) {
    total += flatDistance(at, points[i]);
    at = points[i];
  }
  return total;
}

// Requesting counts as well: an agent waiting for its plan goes on along the old corridor instead
// of stopping. Without a polygon underfoot nothing can be followed, whatever the target says.
bool following(const NavCrowdAgent& a) {
  return (a.target == NavCrowdAgent::Target::Valid || a.target == NavCrowdAgent::Target::Requesting) &&
         a.corridor.getFirstPoly() != 0;
}
}  // namespace

// The corner buffer is short, so its last entry may be just another turn; only the end flag tells
// the end of the corridor. On a partial path that end is the nearest point reached, not the target
// asked for.
bool NavCrowdAgent::onLastLeg() const { return ncorners > 0 && (cornerFlags[ncorners - 1] & DT_STRAIGHTPATH_END); }

NavCrowd::NavCrowd(dtNavMeshQuery& query) : query_(query) {
  pathScratch_.resize(kMaxPath);
}

NavCrowd::~NavCrowd() = default;

// Returns the agent's slot, or -1 when there is no polygon near pos or the corridor cannot be set
// up. The agent starts at the nearest point of the mesh, which may differ from pos. Freed slots
// are handed out again, so a slot number means nothing after remove().
int NavCrowd::add(const Vec3& pos, const NavCrowdAgent::Params& params) {
  dtPolyRef ref = 0;
  Vec3 nearest;
  // The search can succeed and still find nothing, leaving ref at 0, so both are tested.
  if (dtStatusFailed(query_.findNearestPoly(f3(pos), kPlaceExtents, &filter_, &ref, &nearest.x)) || ref == 0) return -1;
  auto a = std::make_unique<NavCrowdAgent>();
  if (!a->corridor.init(kMaxPath)) return -1;
  a->params = params;
  a->pos = nearest;
  a->corridor.reset(ref, f3(nearest));
  int slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<int>(agents_.size());
    agents_.emplace_back();
  }
  // Staggered, so the agents do not all straighten their paths in the same step.
  a->cornersAge = static_cast<std::uint32_t>(slot % kCornerRefreshFrames);
  agents_[static_cast<std::size_t>(slot)] = std::move(a);
  ++live_;
  neighboursStale_ = true;
  return slot;
}

// An entry left in the plan queue does no harm: startPlans() skips an empty slot, and a new agent
// in the same slot is planned only if it has itself been queued.
void NavCrowd::remove(int slot) {
  if (!agent(slot)) return;
  agents_[static_cast<std::size_t>(slot)].reset();
  free_.push_back(slot);
  --live_;
  // Neighbour lists hold slot numbers. Without a full refresh a list could still name the emptied
  // slot, and others would keep clear of its old entry in packed_.
  neighboursStale_ = true;
}

// The slot must hold an agent. The target is read only when the plan is made, so several requests
// during the wait cost one search, for the latest target.
void NavCrowd::queuePlan(int slot) {
  NavCrowdAgent& a = *agent(slot);
  if (a.inPlanQueue) return;
  a.inPlanQueue = true;
  planQueue_.push_back(slot);
}

void NavCrowd::requestMove(int slot, dtPolyRef ref, const Vec3& pos) {
  NavCrowdAgent* a = agent(slot);
  if (!a) return;
  if (ref == 0) {
    a->target = NavCrowdAgent::Target::Failed;
    a->ncorners = 0;
    return;
  }
  // A target that moved a little: slide the corridor's end after it, if it gets there.
  if (following(*a) && !a->partial) {
    // Measured from the corridor's present end, which earlier slides may already have moved.
    const float reach = flatDistance(pos, v3(a->corridor.getTarget()));
    // The slide keeps to the surface and may stop at an edge, so it counts only when the corridor
    // ends on ref and within 0.001 of pos along the ground. Otherwise the request falls through to
    // a full plan, which replaces the corridor.
    if (reach <= kSlideReach && a->corridor.moveTargetPosition(f3(pos), &query_, &filter_) &&
        a->corridor.getLastPoly() == ref && sqrFlatDistance(v3(a->corridor.getTarget()), pos) < 1e-6f) {
      a->targetRef = ref;
      a->targetPos = pos;
      // The turns ahead stay; the end, when in sight, moves with the target.
      if (a->onLastLeg()) a->corners[a->ncorners - 1] = v3(a->corridor.getTarget());
      // Small slides add up: ten of 0.1 count as 1.0. The agent keeps walking on the slid corridor
      // while the fresh plan waits, and plan() sets the sum back to zero.
      a->slidSincePlan += reach;
      // Slides keep the path walkable, not shortest: now and then plan it afresh.
      if (a->slidSincePlan > kSlideReplan) queuePlan(slot);
      return;
    }
  }
  a->targetRef = ref;
  a->targetPos = pos;
  a->partial = false;
  a->target = NavCrowdAgent::Target::Requesting;
  a->cornersStale = true;
  queuePlan(slot);
}

// Stops the agent dead rather than braking it, and cuts the corridor down to the polygon it stands
// on. A plan still queued is dropped by startPlans(), since the agent no longer follows anything.
void NavCrowd::resetMove(int slot) {
  NavCrowdAgent* a = agent(slot);
  if (!a) return;
  a->target = NavCrowdAgent::Target::None;
  a->targetRef = 0;
  a->partial = false;
  a->vel = a->dvel = Vec3{};
  a->ncorners = 0;
  a->corridor.reset(a->corridor.getFirstPoly(), f3(a->pos));
}

void NavCrowd::plan(NavCrowdAgent& a) {
  const dtPolyRef start = a.corridor.getFirstPoly();
  int n = 0;
  if (start == 0 ||
      dtStatusFailed(query_.findPath(start, a.targetRef, f3(a.pos), f3(a.targetPos), &filter_, pathScratch_.data(), &n,
                                     kMaxPath)) ||
      n == 0) {
    a.target = NavCrowdAgent::Target::Failed;
    a.ncorners = 0;
    a.corridor.reset(start, f3(a.pos));
    return;
  }
  Vec3 end = a.targetPos;
  // For an unreachable target the search still succeeds, with a path to the polygon that came
  // nearest. Its last polygon then differs from the target's, and the corridor must end at a point
  // on that polygon instead of at targetPos.
  a.partial = pathScratch_[static_cast<std::size_t>(n - 1)] != a.targetRef;
  if (a.partial) query_.closestPointOnPoly(pathScratch_[static_cast<std::size_t>(n - 1)], f3(a.targetPos), &end.x, nullptr);
  a.corridor.setCorridor(f3(end), pathScratch_.data(), n);
  a.target = NavCrowdAgent::Target::Valid;
  a.slidSincePlan = 0.0f;
  a.sincePlan = 0.0f;
  a.cornersStale = true;
}

// Makes at most kPlansPerUpdate searches, first come first served; the rest wait for later steps.
// Entries that are skipped do not use up the budget.
void NavCrowd::startPlans() {
  int done = 0;
  while (planHead_ < planQueue_.size() && done < kPlansPerUpdate) {
    NavCrowdAgent* a = agent(planQueue_[planHead_++]);
    if (!a || !a->inPlanQueue) continue;
    a->inPlanQueue = false;
    if (!following(*a)) continue;
    plan(*a);
    ++done;
  }
  if (planHead_ == planQueue_.size()) {
    planQueue_.clear();
    planHead_ = 0;
  } else if (planHead_ > 256 && planHead_ * 2 > planQueue_.size()) {
    // Served entries are cut off only when they are many and more than half the queue, so the rest
    // is not shifted at each step. With 300 served of 500 the 200 waiting move to the front; with
    // 300 of 700 nothing moves yet.
    planQueue_.erase(planQueue_.begin(), planQueue_.begin() + static_cast<std::ptrdiff_t>(planHead_));
    planHead_ = 0;
  }
}

// Repairs one agent after the mesh changed: first the polygon underfoot, then the target, then the
// path between them, as each relies on the one before. It only marks the agent Requesting;
// update() does the queueing.
void NavCrowd::validate(NavCrowdAgent& a) {
  dtPolyRef first = a.corridor.getFirstPoly();
  bool replan = false;
  if (first == 0 || !query_.isValidPolyRef(first, &filter_)) {
    Vec3 nearest;
    dtPolyRef ref = 0;
    query_.findNearestPoly(f3(a.pos), kPlaceExtents, &filter_, &ref, &nearest.x);
    if (ref == 0) {
      // Nowhere to stand: it waits, unmoved, for the mesh to come back under it.
      a.corridor.reset(0, f3(a.pos));
      // The target state is left alone, so when a later mesh change finds a polygon here, the walk
      // is planned again and goes on.
      a.ncorners = 0;
      return;
    }
    a.pos = nearest;
    // The new first polygon need not join the rest of the corridor, hence the replan.
    a.corridor.fixPathStart(ref, f3(nearest));
    first = ref;
    replan = true;
  }
  a.cornersStale = true;
  if (a.target != NavCrowdAgent::Target::Valid && a.target != NavCrowdAgent::Target::Requesting) {
    a.corridor.reset(first, f3(a.pos));
    return;
  }
  if (!query_.isValidPolyRef(a.targetRef, &filter_)) {
    Vec3 nearest;
    dtPolyRef ref = 0;
    query_.findNearestPoly(f3(a.targetPos), kPlaceExtents, &filter_, &ref, &nearest.x);
    a.targetRef = ref;
    if (ref == 0) {
      a.target = NavCrowdAgent::Target::Failed;
      a.corridor.reset(first, f3(a.pos));
      return;
    }
    a.targetPos = nearest;
    replan = true;
  }
  if (!a.corridor.isValid(a.corridor.getPathCount(), &query_, &filter_)) {
    a.corridor.trimInvalidPath(first, f3(a.pos), &query_, &filter_);
    replan = true;
  }
  if (replan) {
    a.target = NavCrowdAgent::Target::Requesting;
    a.partial = false;
  }
}

// Sorts the agents by cell in one counting pass, so that each cell, and each run of cells in a
// row, is one unbroken range of cellItems_ and cellPacked_. Positions must not change between this
// and the neighbour search.
void NavCrowd::buildGrid() {
  const std::size_t n = agents_.size();
  packed_.resize(n);
  agentCell_.resize(n);
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  bool first = true;
  for (std::size_t i = 0; i < n; ++i) {
    const NavCrowdAgent* a = agents_[i].get();
    if (!a) continue;
    packed_[i] = {a->pos.x, a->pos.y, a->pos.z, a->params.radius, a->params.height};
    minX = first ? a->pos.x : std::min(minX, a->pos.x);
    maxX = first ? a->pos.x : std::max(maxX, a->pos.x);
    minZ = first ? a->pos.z : std::min(minZ, a->pos.z);
    maxZ = first ? a->pos.z : std::max(maxZ, a->pos.z);
    first = false;
  }
  // Coarser cells for a crowd spread thin over a large field, so the grid stays small.
  cell_ = kCellSize;
  // A hundred agents may use 4496 cells. The product is taken in double so a huge field cannot
  // overflow an int before the cells have grown.
  const double cellsAllowed = 4.0 * live_ + 4096.0;
  auto cellsAcross = [&](float span) { return static_cast<double>(std::floor(span / cell_)) + 1.0; };
  while (cellsAcross(maxX - minX) * cellsAcross(maxZ - minZ) > cellsAllowed) cell_ *= 2.0f;
  gridX_ = minX;
  gridZ_ = minZ;
  gridW_ = static_cast<int>(cellsAcross(maxX - minX));
  gridH_ = static_cast<int>(cellsAcross(maxZ - minZ));
  cellStart_.assign(static_cast<std::size_t>(gridW_) * static_cast<std::size_t>(gridH_) + 1, 0);
  const float inv = 1.0f / cell_;
  for (std::size_t i = 0; i < n; ++i) {
    if (!agents_[i]) continue;
    const int cx = std::clamp(static_cast<int>((packed_[i].x - gridX_) * inv), 0, gridW_ - 1);
    const int cz = std::clamp(static_cast<int>((packed_[i].z - gridZ_) * inv), 0, gridH_ - 1);
    const auto c = static_cast<std::uint32_t>(cz * gridW_ + cx);
    agentCell_[i] = c;
    ++cellStart_[c + 1];
  }
  // Counts were stored one place on, so the running sum turns them into starts. Cells holding 2, 0
  // and 3 agents give 0, 2, 0, 3 and then 0, 2, 2, 5: the third cell owns items 2 to 4.
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellItems_.resize(static_cast<std::size_t>(live_));
  cellPacked_.resize(static_cast<std::size_t>(live_));
  std::vector<int>& fill = fillScratch_;
  fill.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (!agents_[i]) continue;
    const auto at = static_cast<std::size_t>(fill[agentCell_[i]]++);
    cellItems_[at] = static_cast<int>(i);
    cellPacked_[at] = packed_[i];
  }
}

// Reach depends on this agent's own radius, 2 units for a radius of 0.5, so a large agent may list
// a small one that does not list it back.
void NavCrowd::findNeighbours(int slot) {
  NavCrowdAgent& a = *agents_[static_cast<std::size_t>(slot)];
  const Packed me = packed_[static_cast<std::size_t>(slot)];
  const float range = me.radius * kNeighbourRadii, range2 = range * range;
  const float inv = 1.0f / cell_;
  const int x0 = std::clamp(static_cast<int>(std::floor((me.x - range - gridX_) * inv)), 0, gridW_ - 1);
  const int x1 = std::clamp(static_cast<int>(std::floor((me.x + range - gridX_) * inv)), 0, gridW_ - 1);
  const int z0 = std::clamp(static_cast<int>(std::floor((me.z - range - gridZ_) * inv)), 0, gridH_ - 1);
  const int z1 = std::clamp(static_cast<int>(std::floor((me.z + range - gridZ_) * inv)), 0, gridH_ - 1);
  float dist[NavCrowdAgent::kMaxNeighbours];
  int count = 0;
  for (int cz = z0; cz <= z1; ++cz) {
    // The row's cells x0..x1 are one run of agents.
    const int end = cellStart_[static_cast<std::size_t>(cz * gridW_ + x1 + 1)];
    for (int k = cellStart_[static_cast<std::size_t>(cz * gridW_ + x0)]; k < end; ++k) {
      const Packed& o = cellPacked_[static_cast<std::size_t>(k)];
      const float dx = me.x - o.x, dz = me.z - o.z;
      const float d = dx * dx + dz * dz;
      if (d > range2) continue;
      const int j = cellItems_[static_cast<std::size_t>(k)];
      // Agents on different floors ignore each other: two of height 2 must be less than 2 apart
      // vertically to count.
      if (j == slot || std::fabs(o.y - me.y) >= (me.height + o.height) * 0.5f) continue;
      // Keep the nearest few, nearest first; the earlier slot first on a tie.
      int at = count;
      while (at > 0 && (d < dist[at - 1] || (d == dist[at - 1] && j < a.neighbours[at - 1]))) --at;
      if (at >= NavCrowdAgent::kMaxNeighbours) continue;
      // Shifts the farther ones down to make room; when the list is full the farthest drops out.
      for (int m = std::min(count, NavCrowdAgent::kMaxNeighbours - 1); m > at; --m) {
        dist[m] = dist[m - 1];
        a.neighbours[m] = a.neighbours[m - 1];
      }
      dist[at] = d;
      a.neighbours[at] = j;
      count = std::min(count + 1, NavCrowdAgent::kMaxNeighbours);
    }
  }
  a.nneighbours = count;
}

void NavCrowd::updateCorners(NavCrowdAgent& a, float dt) {
  if (!following(a)) {
    a.ncorners = 0;
    return;
  }
  // Corners are kept between refreshes because straightening the corridor for everyone at each
  // step is costly. Code that changes the corridor's shape must set cornersStale, or the agent
  // steers at old turns until its age runs out.
  bool refresh = a.cornersStale || ++a.cornersAge >= static_cast<std::uint32_t>(kCornerRefreshFrames);
  // Reaching a turn shows the ones beyond it.
  if (!refresh && a.ncorners > 0 && !(a.ncorners == 1 && a.onLastLeg()))
    refresh = flatDistance(a.pos, a.corners[0]) <= a.params.maxSpeed * dt + 0.01f;
  if (!refresh) return;
  dtPolyRef polys[NavCrowdAgent::kMaxCorners];
  a.ncorners = a.corridor.findCorners(&a.corners[0].x, a.cornerFlags, polys, NavCrowdAgent::kMaxCorners, &query_, &filter_);
  a.cornersStale = false;
  a.cornersAge = 0;
}

void NavCrowd::steer(NavCrowdAgent& a) {
  a.dvel = {};
  float wanted = a.params.maxSpeed;
  if (a.ncorners > 0) {
    // Towards the first turn, bent towards the next so the agent cuts the corner.
    const Vec3& p0 = a.corners[0];
    const Vec3& p1 = a.corners[std::min(1, a.ncorners - 1)];
    Vec3 d0{p0.x - a.pos.x, 0.0f, p0.z - a.pos.z};
    Vec3 d1{p1.x - a.pos.x, 0.0f, p1.z - a.pos.z};
    const float len0 = d0.magnitude(), len1 = d1.magnitude();
    if (len1 > 0.001f) d1 = d1 * (1.0f / len1);
    // Half of len0 is taken off along the direction to the second corner. With the first corner at
    // (0, 4) and the second at (3, 4) from the agent, this gives (-1.2, 2.4). With a single corner
    // both directions agree and only the length halves, which the next step evens out.
    Vec3 dir{d0.x - d1.x * len0 * 0.5f, 0.0f, d0.z - d1.z * len0 * 0.5f};
    const float len = dir.magnitude();
    if (len > 1e-6f) dir = dir * (1.0f / len);
    else dir = {};
    // Slows over the last two radii.
    if (a.onLastLeg()) {
      const float slow = a.params.radius * 2.0f;
      // With a radius of 0.5 braking starts 1 unit before the end; at 0.25 the agent wants a
      // quarter of its top speed.
      wanted *= std::min(flatDistance(a.pos, a.corners[a.ncorners - 1]), slow) / slow;
    }
    a.dvel = dir * wanted;
  }
  // Away from the neighbours, the nearer the harder.
  const float reach = a.params.radius * kNeighbourRadii;
  Vec3 push;
  float w = 0.0f;
  for (int k = 0; k < a.nneighbours; ++k) {
    const Packed& o = packed_[static_cast<std::size_t>(a.neighbours[k])];
    const Vec3 diff{a.pos.x - o.x, 0.0f, a.pos.z - o.z};
    const float d2 = diff.x * diff.x + diff.z * diff.z;
    // Almost coincident agents give no usable direction; resolveCollisions() parts them.
    if (d2 < 1e-5f || d2 > reach * reach) continue;
    const float d = std::sqrt(d2);
    // Falls from 1 at contact of centres to 0 at the edge of the reach; halfway out it is 0.75.
    const float weight = kSeparationWeight * (1.0f - (d / reach) * (d / reach));
    push = push + diff * (weight / d);
    w += 1.0f;
  }
  if (w > 1e-4f) {
    // The average, not the sum, so a dense crowd pushes no harder than one close neighbour.
    // Standing agents get this push too, which is how they make way.
    a.dvel = a.dvel + push * (1.0f / w);
    const float speed = a.dvel.magnitude();
    if (speed > a.params.maxSpeed && speed > 0.0f) a.dvel = a.dvel * (a.params.maxSpeed / speed);
  }
}

// Parts overlapping agents in a few passes. Each pass works out all pushes from the same positions
// and applies them afterwards, so no agent reacts to a neighbour already moved in that pass.
void NavCrowd::resolveCollisions() {
  const std::size_t n = agents_.size();
  touching_.clear();
  for (std::size_t i = 0; i < n; ++i)
    if (const NavCrowdAgent* a = agents_[i].get()) {
      // packed_ still holds the positions from before the move; the overlaps must be measured on
      // the new ones.
      packed_[i].x = a->pos.x;
      packed_[i].z = a->pos.z;
      if (a->nneighbours > 0) touching_.push_back(static_cast<int>(i));
    }
  pushes_.resize(touching_.size());
  for (int pass = 0; pass < kCollisionPasses; ++pass) {
    for (std::size_t t = 0; t < touching_.size(); ++t) {
      const int i = touching_[t];
      const NavCrowdAgent& a = *agents_[static_cast<std::size_t>(i)];
      const Packed me = packed_[static_cast<std::size_t>(i)];
      Vec3 push;
      float w = 0.0f;
      for (int k = 0; k < a.nneighbours; ++k) {
        const int j = a.neighbours[k];
        const Packed& o = packed_[static_cast<std::size_t>(j)];
        Vec3 diff{me.x - o.x, 0.0f, me.z - o.z};
        const float d2 = diff.x * diff.x + diff.z * diff.z;
        const float r = me.radius + o.radius;
        if (d2 > r * r) continue;
        const float d = std::sqrt(d2);
        float pen;
        // Here diff is as long as the wanted velocity, so a speed of 3.5 gives a shift of 0.035.
        // Comparing slots sends two agents that want the same way to opposite sides.
        if (d < 1e-4f) {
          // On top of each other: part them sideways to the way this one wants to go.
          diff = i > j ? Vec3{-a.dvel.z, 0.0f, a.dvel.x} : Vec3{a.dvel.z, 0.0f, -a.dvel.x};
          pen = 0.01f;
        } else {
          // Dividing by d makes diff a unit vector. Two agents of radius 0.5 that are 0.8 apart
          // overlap by 0.2; each takes half of it times 0.7, so moves 0.07, leaving 0.06 for the
          // next pass.
          pen = (1.0f / d) * ((r - d) * 0.5f) * kCollisionResolve;
        }
        push = push + diff * pen;
        w += 1.0f;
      }
      pushes_[t] = w > 1e-4f ? push * (1.0f / w) : Vec3{};
    }
    for (std::size_t t = 0; t < touching_.size(); ++t) {
      Packed& p = packed_[static_cast<std::size_t>(touching_[t])];
      p.x += pushes_[t].x;
      p.z += pushes_[t].z;
    }
  }
  for (const int i : touching_) {
    NavCrowdAgent& a = *agents_[static_cast<std::size_t>(i)];
    a.pos.x = packed_[static_cast<std::size_t>(i)].x;
    a.pos.z = packed_[static_cast<std::size_t>(i)].z;
  }
}

// On the last leg the corners already reach the end, so no query is needed. Otherwise the whole
// corridor is straightened. Gives -1 without a corridor and infinity when the query fails, so
// callers must handle both.
float NavCrowd::walkLeft(const NavCrowdAgent& a) {
  if (a.onLastLeg()) return walkAlong(a.pos, a.corners, a.ncorners);
  if (a.corridor.getPathCount() == 0) return -1.0f;
  return straightLength(a.pos, a.corridor.getTarget(), a.corridor.getPath(), a.corridor.getPathCount());
}

float NavCrowd::straightLength(const Vec3& from, const float* to, const dtPolyRef* path, int n) {
  cornerScratch_.resize(static_cast<std::size_t>(kMaxPath));
  int count = 0;
  if (dtStatusFailed(query_.findStraightPath(f3(from), to, path, n, &cornerScratch_[0].x, nullptr, nullptr, &count,
                                             kMaxPath)))
    return std::numeric_limits<float>::infinity();
  return walkAlong(from, cornerScratch_.data(), count);
}

void NavCrowd::optimizeTopology() {
  const int n = static_cast<int>(agents_.size());
  // Round the crowd, one agent a step, each at most every so often.
  for (int tries = 0; tries < n; ++tries) {
    const int slot = topologyNext_;
    // The cursor is kept between steps so that everyone gets a turn. With no agents the loop never
    // runs, so n is not zero here.
    topologyNext_ = (topologyNext_ + 1) % n;
    NavCrowdAgent* a = agent(slot);
    if (!a || a->target != NavCrowdAgent::Target::Valid || a->corridor.getFirstPoly() == 0 ||
        a->corridor.getPathCount() < 2 || a->sinceTopology < kTopologyPeriod)
      continue;
    // Reset before the outcome is known: an agent whose change is rejected also waits its full
    // period.
    a->sinceTopology = 0.0f;
    const int before = a->corridor.getPathCount();
    // The optimisation rewrites the corridor in place, so the old path is copied first to be
    // compared and, if need be, put back.
    topologyScratch_.assign(a->corridor.getPath(), a->corridor.getPath() + before);
    const Vec3 target = v3(a->corridor.getTarget());
    if (!a->corridor.optimizePathTopology(&query_, &filter_)) return;
    // The local search weighs polygons by their edges' midpoints and can prefer the longer
    // way round a wall from one polygon and the other way from the next: keep a change
    // only when the walk really is shorter, or agents turn back and forth on the spot.
    const float now = straightLength(a->pos, a->corridor.getTarget(), a->corridor.getPath(), a->corridor.getPathCount());
    const float was = straightLength(a->pos, f3(target), topologyScratch_.data(), before);
    // A tie, or a new path that cannot be measured and so counts as infinite, restores the old
    // one.
    if (now < was) a->cornersStale = true;
    else a->corridor.setCorridor(f3(target), topologyScratch_.data(), before);
    return;
  }
}

void NavCrowd::update(float dt) {
  ++frame_;
  if (meshChanged_) {
    meshChanged_ = false;
    for (std::size_t i = 0; i < agents_.size(); ++i) {
      NavCrowdAgent* a = agents_[i].get();
      if (!a) continue;
      validate(*a);
      if (a->target == NavCrowdAgent::Target::Requesting) queuePlan(static_cast<int>(i));
    }
  }
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavCrowdAgent* a = agents_[i].get();
    if (!a) continue;
    a->sincePlan += dt;
    a->sinceTopology += dt;
    // Near the end of a path cut short: try again, the way may have opened.
    if (a->partial && a->target == NavCrowdAgent::Target::Valid && a->corridor.getPathCount() < kPartialLookAhead &&
        a->sincePlan > kPartialReplanDelay) {
      // Restarted on queueing as well as in plan(), so the retry delay also holds while the plan
      // waits its turn.
      a->sincePlan = 0.0f;
      queuePlan(static_cast<int>(i));
    }
  }
  startPlans();
  optimizeTopology();

  buildGrid();
  const bool everyone = neighboursStale_;
  neighboursStale_ = false;
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavCrowdAgent* a = agents_[i].get();
    if (!a) continue;
    // Lists are refreshed for a share of the slots each step, in turn. An older list still gives
    // current distances, because steer() reads the neighbours' positions from packed_.
    if (everyone || (i + frame_) % kNeighbourFrames == 0) findNeighbours(static_cast<int>(i));
    // An agent without a polygon stays where it is, but it is in the grid and others still steer
    // around it.
    if (a->corridor.getFirstPoly() == 0) continue;
    updateCorners(*a, dt);
    steer(*a);
    // Towards the wanted velocity, no faster than the acceleration allows.
    Vec3 dv = a->dvel - a->vel;
    const float ds = dv.magnitude();
    const float maxDelta = a->params.maxAcceleration * dt;
    // An acceleration of 8 over a step of 0.02 allows a change of 0.16, so reaching 3.5 from rest
    // takes 22 steps. Braking and turning are held to the same limit.
    if (ds > maxDelta && ds > 0.0f) dv = dv * (maxDelta / ds);
    a->vel = a->vel + dv;
    if (a->vel.sqrMagnitude() > 1e-8f) a->pos = a->pos + a->vel * dt;
    else a->vel = {};
  }
  resolveCollisions();
  for (auto& ap : agents_) {
    NavCrowdAgent* a = ap.get();
    if (!a || a->corridor.getFirstPoly() == 0) continue;
    const dtPolyRef before = a->corridor.getFirstPoly();
    const Vec3 from = v3(a->corridor.getPos());
    if (!(from == a->pos)) {
      // The corridor slides along the surface and stops at walls, so the position is read back
      // from it. Without this, steering and pushes could carry the agent off the mesh.
      a->corridor.movePosition(f3(a->pos), &query_, &filter_);
      a->pos = v3(a->corridor.getPos());
      if (a->corridor.getFirstPoly() != before) a->cornersStale = true;
    }
    // Standing agents keep a corridor of the polygon they stand on, not of where they were pushed.
    if (!following(*a) && a->corridor.getPathCount() > 1) a->corridor.reset(a->corridor.getFirstPoly(), f3(a->pos));
  }
}

}  // namespace kalkan
