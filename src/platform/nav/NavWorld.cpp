/*
 * Keeps one navigation mesh in step with the scene's surfaces and obstacles, answers point and
 * path queries on it, and steps the crowd that walks the agents. Queries go through mesh(), which
 * looks for moved surfaces once a frame, rebuilds when dirty_ is set and then applies waiting
 * obstacle changes. A rebuild empties the crowd, and agents return when they are next placed. Move
 * requests are noted in the agent's state until tick() passes them to the crowd in a later frame.
 */
#include "platform/nav/NavWorld.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavPoints.h"
#include "platform/nav/NavSurface.h"
#include "platform/physics/BoxShape.h"
#include "platform/scene/Layers.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {
// Points on a rectangle's very edge count as on it.
constexpr float kEdgeSlack = 1e-4f;
// The largest agent radius the crowd takes.
constexpr float kCrowdMaxRadius = 2.0f;
constexpr int kMaxPathPolys = 512;

}  // namespace

using namespace navpoints;

NavWorld& NavWorld::of(Engine& engine) { return engine.module<NavWorld>(); }

NavWorld::NavWorld(Engine& engine) : engine_(engine) {}

NavWorld::~NavWorld() = default;

// Adding a surface twice changes nothing and causes no rebuild. The stored position is what mesh()
// later compares with to notice a move.
void NavWorld::add(NavSurface& s) {
  for (auto& e : surfaces_)
    if (e.surface.tryGet() == &s) return;
  surfaces_.push_back({Ref<NavSurface>(&s), s.object().position()});
  dirty_ = true;
}

void NavWorld::remove(NavSurface& s) {
  std::erase_if(surfaces_, [&](const SurfaceEntry& e) { return e.surface.empty() || e.surface.tryGet() == &s; });
  dirty_ = true;
}

// Positions are checked at the first call of a frame, so a surface moved after it is noticed in
// the next frame; a set dirty_ takes effect at the next call.
NavMesh* NavWorld::mesh() {
  const std::uint64_t frame = engine_.frame();
  if (frame != checkedFrame_ || dirty_) {
    checkedFrame_ = frame;
    for (auto& e : surfaces_) {
      NavSurface* s = e.surface.tryGet();
      if (!s) {
        dirty_ = true;
        continue;
      }
      const Vec3 p = s->object().position();
      if (!(p == e.position)) {
        e.position = p;
        dirty_ = true;
      }
    }
    if (dirty_) rebuild();
  }
  // Comes after the rebuild, so a new mesh gets its obstacles before a caller sees it. Without a
  // mesh the changes wait.
  if (mesh_ && obstaclesDirty_) flushObstacles();
  return mesh_.get();
}

const std::vector<NavRect>& NavWorld::rects() {
  mesh();
  return rects_;
}

// Entries are dereferenced unchecked, so callers must first erase those whose surface is gone. The
// first surface alone gives the settings and the blocking mask; later ones add only areas.
void NavWorld::collectInput(NavBakeInput& in, NavBakeSettings& settings) {
  rects_.clear();
  unsigned blockingMask = 0;
  bool first = true;
  for (auto& e : surfaces_) {
    NavSurface& s = *e.surface;
    if (first) {
      settings = s.bakeSettings();
      blockingMask = s.blockingMask();
      first = false;
    }
    for (const NavArea& a : s.areas) {
      const Vec3 c = e.position + a.center;
      // A surface at (10, 0, 0) with an area centred at (0, 0, 5) and sized 40 by 20 gives half
      // extents 20 and 10, so X runs from -10 to 30 and Z from -5 to 15.
      const float hx = std::fabs(a.size.x) * 0.5f, hz = std::fabs(a.size.y) * 0.5f;
      NavRect r{c.x - hx, c.z - hz, c.x + hx, c.z + hz, c.y};
      if (!std::isfinite(r.minX) || !std::isfinite(r.maxX) || !std::isfinite(r.minZ) || !std::isfinite(r.maxZ) ||
          !std::isfinite(r.y))
        continue;
      rects_.push_back(r);
      in.addQuad({r.minX, r.y, r.minZ}, {r.maxX, r.y, r.minZ}, {r.maxX, r.y, r.maxZ}, {r.minX, r.y, r.maxZ});
    }
  }
  if (blockingMask == 0) return;
  for (BoxShape* box : engine_.findAll<BoxShape>()) {
    if (box->isTrigger || !box->running() || (layerBit(box->object().layer()) & blockingMask) == 0) continue;
    const WorldShape w = box->worldShape();
    if (!w.isFinite()) continue;
    NavBlocker b;
    const Vec3 ex = w.axis[0] * w.half.x, ez = w.axis[2] * w.half.z;
    const Vec3 corners[4] = {w.a - ex - ez, w.a + ex - ez, w.a + ex + ez, w.a - ex + ez};
    for (int i = 0; i < 4; ++i) b.corners[i] = {corners[i].x, corners[i].z};
    const Aabb bounds = w.bounds();
    b.minY = bounds.min.y;
    b.maxY = bounds.max.y;
    in.blockers.push_back(b);
  }
}

// Returns true only when the file parses and its settings equal those of s. On false, out may
// already hold rejected data, which rebuild() overwrites with a fresh bake.
bool NavWorld::loadBaked(NavSurface& s, NavBakedData& out) {
  const std::filesystem::path file = engine_.content().dir() / "scenes" / s.bakedMesh.name;
  std::ifstream f(file, std::ios::binary);
  std::string why;
  if (!f) {
    why = "cannot read it";
  } else {
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (NavBakedData::parse(bytes, out, why)) {
      if (out.settings == s.bakeSettings()) return true;
      why = "it was baked with other agent settings";
    }
  }
  engine_.log().error("Navigation mesh " + file.string() + " (" + s.object().path() + "#NavSurface.bakedMesh): " +
                      why + "; baking the mesh instead.");
  return false;
}

NavBakedData NavWorld::bakeFromScene() {
  NavBakeInput in;
  NavBakeSettings settings;
  std::erase_if(surfaces_, [](const SurfaceEntry& e) { return e.surface.empty(); });
  collectInput(in, settings);
  return bakeNavMesh(in, settings);
}

// The crowd must go before the mesh, because it is built on the mesh's query. It is not remade
// here; placeInCrowd() does that when an agent next needs it.
void NavWorld::rebuild() {
  dirty_ = false;
  for (auto& a : agents_)
    if (a && a->crowdIndex >= 0) takeOutOfCrowd(*a);
  crowd_.reset();
  ++meshVersion_;
  // Obstacle refs belong to the old mesh, so pending removals are dropped and every obstacle is
  // marked unplaced, which makes flushObstacles() cut the live ones again.
  for (auto& o : obstacles_) o.placed = false;
  toRemove_.clear();
  obstaclesDirty_ = true;
  mesh_.reset();

  std::erase_if(surfaces_, [](const SurfaceEntry& e) { return e.surface.empty(); });
  NavBakedData data;
  NavSurface* first = surfaces_.empty() ? nullptr : surfaces_.front().surface.tryGet();
  const bool loaded = first && !first->bakedMesh.empty() && loadBaked(*first, data);
  if (loaded) {
    // The ground rectangles still give the walking height.
    NavBakeInput ignored;
    NavBakeSettings unused;
    collectInput(ignored, unused);
  } else {
    data = bakeFromScene();
  }
  if (data.layers.empty()) return;
  std::string error;
  mesh_ = NavMesh::build(data, error);
  if (!mesh_) engine_.log().error("Cannot build the navigation mesh: " + error + ".");
}

// Needs a mesh. Each round sends the queued removals, tries the live obstacles not yet placed and
// runs one update. A ref of 0 means the add was refused, so that obstacle is tried again in the
// next round.
void NavWorld::flushObstacles() {
  obstaclesDirty_ = false;
  // The cache takes a bounded number of requests per update: feed it until all are in.
  for (int round = 0; round < 64; ++round) {
    bool pending = false;
    for (auto it = toRemove_.begin(); it != toRemove_.end();) {
      mesh_->removeObstacle(*it);
      it = toRemove_.erase(it);
    }
    for (auto& o : obstacles_) {
      if (!o.live || o.placed) continue;
      o.ref = mesh_->addObstacle(o.center, o.half, o.yaw);
      if (o.ref != 0) o.placed = true;
      else pending = true;
    }
    const bool upToDate = mesh_->update();
    ++meshVersion_;
    if (crowd_) crowd_->meshChanged();
    if (upToDate && !pending) return;
  }
  engine_.log().error("The navigation mesh cannot take every obstacle; some are left out.");
}

int NavWorld::addObstacle(const Vec3& center, const Vec3& half, float yaw) {
  Obstacle o;
  o.live = true;
  o.center = center;
  o.half = half;
  o.yaw = yaw;
  obstaclesDirty_ = true;
  // Handles are indexes, so dead slots are reused and never erased, which would shift the later
  // handles.
  for (std::size_t i = 0; i < obstacles_.size(); ++i)
    if (!obstacles_[i].live) {
      obstacles_[i] = o;
      return static_cast<int>(i);
    }
  obstacles_.push_back(o);
  return static_cast<int>(obstacles_.size() - 1);
}

void NavWorld::moveObstacle(int handle, const Vec3& center, const Vec3& half, float yaw) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= obstacles_.size()) return;
  Obstacle& o = obstacles_[static_cast<std::size_t>(handle)];
  if (!o.live) return;
  // The old cut is queued before ref is cleared, or nothing could find it again to remove it.
  if (o.placed && o.ref != 0) toRemove_.push_back(o.ref);
  o.center = center;
  o.half = half;
  o.yaw = yaw;
  o.placed = false;
  o.ref = 0;
  obstaclesDirty_ = true;
}

void NavWorld::removeObstacle(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= obstacles_.size()) return;
  Obstacle& o = obstacles_[static_cast<std::size_t>(handle)];
  if (o.placed && o.ref != 0) toRemove_.push_back(o.ref);
  o = Obstacle{};
  obstaclesDirty_ = true;
}

// Picks, among the rectangles under the point, the one closest in height to nearY. With floors at
// 0 and 3 and nearY 2.6, the gaps are 2.6 and 0.4, so the result is 3. Off every rectangle, nearY
// comes back unchanged.
float NavWorld::groundHeight(float x, float z, float nearY) const {
  float best = nearY, bestDy = -1.0f;
  for (const NavRect& r : rects_) {
    if (x < r.minX - kEdgeSlack || x > r.maxX + kEdgeSlack || z < r.minZ - kEdgeSlack || z > r.maxZ + kEdgeSlack)
      continue;
    const float dy = std::fabs(r.y - nearY);
    if (bestDy < 0.0f || dy < bestDy) {
      best = r.y;
      bestDy = dy;
    }
  }
  return best;
}

bool NavWorld::standsOn(const Vec3& p, Vec3* snapped) {
  NavMesh* m = mesh();
  if (!m || !p.isFinite()) return false;
  const NavBakeSettings& s = m->settings();
  const float side = s.agentRadius + s.cellSize;
  const float ext[3] = {side, kStandTolerance + s.cellHeight, side};
  dtQueryFilter filter;
  dtPolyRef ref = 0;
  Vec3 nearest;
  if (dtStatusFailed(m->query()->findNearestPoly(f3(p), ext, &filter, &ref, &nearest.x)) || ref == 0) return false;
  // The query takes polygons that touch the box, and the nearest point on one may lie outside it,
  // so the distance is checked again. Radius 0.5 and cell size 0.3 allow 0.8 sideways.
  if (flatDistance(nearest, p) > side + 1e-3f || std::fabs(nearest.y - p.y) > kStandTolerance + s.cellHeight)
    return false;
  if (snapped) *snapped = {nearest.x, groundHeight(nearest.x, nearest.z, nearest.y), nearest.z};
  return true;
}

bool NavWorld::nearestPoint(const Vec3& p, Vec3& out, dtPolyRef* refOut) {
  NavMesh* m = mesh();
  if (!m || !p.isFinite()) return false;
  dtQueryFilter filter;
  // Growing boxes; a point found in a box is the nearest only when no point outside it can
  // be nearer (the last box takes whatever it finds).
  constexpr float kReaches[] = {1.0f, 4.0f, 64.0f, 1e5f};
  for (float reach : kReaches) {
    const float ext[3] = {reach, reach, reach};
    dtPolyRef ref = 0;
    Vec3 nearest;
    // A point found 1.3 away, towards a corner of the first box, is not accepted, since one 1.1
    // away could lie just outside; the box of reach 4 decides. A ref of 0 means no polygon was
    // found.
    if (dtStatusSucceed(m->query()->findNearestPoly(f3(p), ext, &filter, &ref, &nearest.x)) && ref != 0 &&
        (reach == kReaches[std::size(kReaches) - 1] || distance(nearest, p) <= reach)) {
      out = {nearest.x, groundHeight(nearest.x, nearest.z, nearest.y), nearest.z};
      if (refOut) *refOut = ref;
      return true;
    }
  }
  return false;
}

// The start needs mesh close by, while the goal may be far off it, since nearestPoint() first
// brings it to the mesh. On false, corners is empty.
bool NavWorld::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
  corners.clear();
  NavMesh* m = mesh();
  if (!m || !from.isFinite() || !to.isFinite()) return false;
  dtNavMeshQuery& q = *m->query();
  dtQueryFilter filter;
  const float ext[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  if (dtStatusFailed(q.findNearestPoly(f3(from), ext, &filter, &startRef, &start.x)) || startRef == 0) return false;
  Vec3 goal;
  if (!nearestPoint(to, goal)) return false;
  if (dtStatusFailed(q.findNearestPoly(f3(goal), ext, &filter, &endRef, &end.x)) || endRef == 0) return false;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  if (dtStatusFailed(q.findPath(startRef, endRef, f3(start), f3(end), &filter, polys, &npolys, kMaxPathPolys)) ||
      npolys == 0)
    return false;
  // The path stopped short of the goal, so its end becomes the point of the last polygon reached
  // that is closest to the goal.
  if (polys[npolys - 1] != endRef) q.closestPointOnPoly(polys[npolys - 1], f3(end), &end.x, nullptr);
  float straight[kMaxPathPolys * 3];
  int nstraight = 0;
  if (dtStatusFailed(q.findStraightPath(f3(start), f3(end), polys, npolys, straight, nullptr, nullptr, &nstraight,
                                        kMaxPathPolys)))
    return false;
  for (int i = 0; i < nstraight; ++i) {
    const Vec3 c = v3(straight + i * 3);
    corners.push_back({c.x, groundHeight(c.x, c.z, c.y), c.z});
  }
  return !corners.empty();
}

// ---- agents ----

namespace {
NavCrowdAgent::Params paramsOf(const NavAgent& a) {
  NavCrowdAgent::Params p;
  p.radius = std::clamp(finiteOr(a.radius, 0.5f), 0.05f, kCrowdMaxRadius);
  p.height = std::max(0.1f, finiteOr(a.height, 2.0f));
  const float accel = finiteOr(a.acceleration);
  p.maxAcceleration = accel > 0.0f ? accel : 1e4f;  // non-positive: full speed at once
  p.maxSpeed = std::max(0.0f, finiteOr(a.speed));
  return p;
}
}  // namespace

void NavWorld::rebuildCrowd() {
  for (auto& a : agents_)
    if (a && a->crowdIndex >= 0) takeOutOfCrowd(*a);
  crowd_.reset();
  if (!mesh_) return;
  // Must be set before agents are placed: placeInCrowd() calls back here while crowd_ is null, and
  // the two would never end.
  crowd_ = std::make_unique<NavCrowd>(*mesh_->query());
  for (auto& a : agents_)
    if (a && a->live) {
      Vec3 p = a->owner->object().position();
      if (standsOn(p)) placeInCrowd(*a, p);
    }
}

void NavWorld::placeInCrowd(AgentState& s, const Vec3& p) {
  if (!mesh_) return;
  if (!crowd_) {
    rebuildCrowd();  // places every live agent that stands on the mesh, this one too
    return;
  }
  const NavCrowdAgent::Params params = paramsOf(*s.owner);
  const int idx = crowd_->add(p, params);
  if (idx < 0) return;
  s.crowdIndex = idx;
  s.params = params;
  s.requested = false;  // a new crowd agent has no target yet
  s.written = p;
}

// Leaves wantsMove and the destination alone, so tick() can ask for the move again once the agent
// is back in the crowd.
void NavWorld::takeOutOfCrowd(AgentState& s) {
  if (crowd_ && s.crowdIndex >= 0) crowd_->remove(s.crowdIndex);
  s.crowdIndex = -1;
  s.requested = false;
}

int NavWorld::addAgent(NavAgent& a) {
  int handle;
  if (!freeAgents_.empty()) {
    handle = freeAgents_.back();
    freeAgents_.pop_back();
  } else {
    handle = static_cast<int>(agents_.size());
    agents_.push_back(std::make_unique<AgentState>());
  }
  AgentState& s = agent(handle);
  s = AgentState{};
  s.owner = &a;
  // The owner and live must be set before placeInCrowd(), which may rebuild the whole crowd and
  // then places only live agents, through their owners.
  s.live = true;
  const Vec3 p = a.object().position();
  s.written = p;
  if (mesh() && standsOn(p)) placeInCrowd(s, p);
  return handle;
}

void NavWorld::removeAgent(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= agents_.size()) return;
  AgentState& s = agent(handle);
  if (!s.live) return;
  takeOutOfCrowd(s);
  s = AgentState{};
  freeAgents_.push_back(handle);
}

// Does not touch the crowd. The mesh version is stored with ref so that tick() can tell when the
// polygon is stale and look it up again.
void NavWorld::requestMove(int handle, dtPolyRef ref) {
  AgentState& s = agent(handle);
  s.destinationRef = ref;
  s.destinationVersion = meshVersion_;
  s.wantsMove = true;
  s.requested = false;
  s.arrived = false;
  s.requestFrame = engine_.frame();
}

void NavWorld::clearMove(int handle) {
  AgentState& s = agent(handle);
  s.wantsMove = false;
  s.requested = false;
  s.arrived = false;
  // Stands at once rather than braking.
  if (crowd_ && s.crowdIndex >= 0) crowd_->resetMove(s.crowdIndex);
}

// The object itself is not moved here. If its position differs from p at the next tick(), the
// agent is taken out and placed anew.
void NavWorld::teleport(int handle, const Vec3& p) {
  AgentState& s = agent(handle);
  takeOutOfCrowd(s);
  s.written = p;
  if (standsOn(p)) placeInCrowd(s, p);
}

// Gives the straight flat distance while the crowd has no request or after arrival, otherwise the
// path left, cached for the frame. With 7 left to walk and a path ending 3 short of the goal, it
// returns 10.
float NavWorld::remainingAlongPath(int handle) {
  AgentState& s = agent(handle);
  const NavAgent& a = *s.owner;
  const Vec3 pos = a.object().position();
  const NavCrowdAgent* ag = crowdAgent(s);
  if (!ag || !s.requested || s.arrived) return flatDistance(pos, a.destination());
  const std::uint64_t frame = engine_.frame();
  if (s.remainingFrame == frame) return s.remaining;
  float total = crowd_->walkLeft(*ag);
  if (!(total >= 0.0f) || !std::isfinite(total)) total = flatDistance(pos, a.destination());
  // A goal out of reach: the path ends at the nearest reachable point, and the way left
  // counts the gap, so the agent does not look arrived.
  total += flatDistance(v3(ag->corridor.getTarget()), a.destination());
  s.remainingFrame = frame;
  s.remaining = finiteOr(total);
  return s.remaining;
}

// Works in a fixed order: update each live agent's crowd entry, step the crowd, then report to
// every live agent, even one outside the crowd. mesh() runs first so that rebuilds and cuts come
// before crowd indexes are used.
void NavWorld::tick(float dt) {
  const std::uint64_t frame = engine_.frame();
  if (frame == tickedFrame_) return;
  tickedFrame_ = frame;
  if (agents_.size() == freeAgents_.size()) return;  // no agent: nothing to step
  NavMesh* m = mesh();
  dtQueryFilter filter;
  for (auto& sp : agents_) {
    AgentState& s = *sp;
    if (!s.live) continue;
    NavAgent& a = *s.owner;
    const Vec3 pos = a.object().position();
    // Moved by code: the crowd takes it from where it now stands, or lets it go.
    if (s.crowdIndex >= 0 && !(pos == s.written)) takeOutOfCrowd(s);
    if (s.crowdIndex < 0 && m && standsOn(pos)) placeInCrowd(s, pos);
    s.written = pos;
    if (s.crowdIndex < 0) continue;
    const NavCrowdAgent::Params params = paramsOf(a);
    if (!(params == s.params)) {
      crowd_->agent(s.crowdIndex)->params = params;
      s.params = params;
    }
    // A destination set in frame 10 is handed over in frame 11 at the earliest. A halted agent
    // keeps its request until it is no longer halted.
    if (s.wantsMove && !s.requested && !s.arrived && !a.halted() && frame > s.requestFrame) {
      dtPolyRef ref = s.destinationVersion == meshVersion_ ? s.destinationRef : 0;
      if (ref == 0) {
        const float ext[3] = {2.0f, 4.0f, 2.0f};
        Vec3 unused;
        if (dtStatusFailed(m->query()->findNearestPoly(f3(a.destination()), ext, &filter, &ref, &unused.x))) ref = 0;
      }
      if (ref) crowd_->requestMove(s.crowdIndex, ref, a.destination());
      s.requested = true;
    }
  }
  if (crowd_ && dt > 0.0f) crowd_->update(dt);
  for (auto& sp : agents_) {
    AgentState& s = *sp;
    if (!s.live) continue;
    s.owner->crowdStepped(crowdAgent(s), dt);
  }
}

// Records the position so that the next tick() does not take it for a move made by code.
void NavWorld::stepped(AgentState& s, const Vec3& p) { s.written = p; }

}  // namespace kalkan
