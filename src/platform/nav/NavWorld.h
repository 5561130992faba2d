#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace kalkan {

class Engine;
class NavAgent;
class NavObstacle;
class NavSurface;

// A walkable rectangle in world space: the ground a mesh is baked from.
struct NavRect {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  float y = 0;
};

// The navigation state of one engine: the enabled surfaces, the mesh baked (or loaded) from
// them, the obstacles cut into it and the crowd that moves the agents. Surfaces, obstacles
// and agents share it; it lives while any of them does (every component hears onDeactivate
// during the engine's teardown).
//
// The mesh is (re)made lazily, at the first query after a surface came, went, changed or
// moved: in practice on the first frame of a scene. The crowd moves once a frame, in the
// agents' frame stage after every onUpdate; requests made in an earlier frame are
// answered by it.
class NavWorld {
 public:
  // A point stands on the mesh when the mesh is within this height of it, and within the
  // agent radius (plus a cell) sideways: the mesh keeps a radius off walls and edges.
  static constexpr float kStandTolerance = 1.0f;

  explicit NavWorld(Engine& engine);
  ~NavWorld();
  static NavWorld& of(Engine& engine);

  void add(NavSurface& s);
  void remove(NavSurface& s);
  void markDirty() { dirty_ = true; }

  // The mesh, made when due; null when there is no walkable surface.
  NavMesh* mesh();
  // A fresh bake of the scene's surfaces and blockers, whatever file the scene names.
  NavBakedData bakeFromScene();
  // The ground rectangles of the enabled surfaces.
  const std::vector<NavRect>& rects();

  // Whether the point stands on the mesh; `snapped` gets the point on it at walking height.
  bool standsOn(const Vec3& p, Vec3* snapped = nullptr);
  // The nearest point of the mesh at walking height; false when there is none. `ref` gets
  // its polygon.
  bool nearestPoint(const Vec3& p, Vec3& out, dtPolyRef* ref = nullptr);
  // The corners of the shortest walkable path (start, turns, end) into `corners`; false
  // when either end is off the mesh. An unreachable goal gives the path to the nearest
  // reachable point.
  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);

  // Obstacles (doors, breakable walls) as boxes cut out of the mesh; the cut is made at the
  // next frame's crowd step (or the next query). Handles stay valid across rebakes.
  int addObstacle(const Vec3& center, const Vec3& halfExtents, float yawRadians);
  void moveObstacle(int handle, const Vec3& center, const Vec3& halfExtents, float yawRadians);
  void removeObstacle(int handle);

  // Agents. A handle stays valid until removeAgent.
  int addAgent(NavAgent& a);
  void removeAgent(int handle);
  // Moves the crowd one step (the agents' frame stage); once per frame whoever asks.
  void tick(float dt);

  // Per-agent crowd state, for NavAgent.
  struct AgentState;
  AgentState& agent(int handle) { return *agents_[static_cast<std::size_t>(handle)]; }
  // `ref`: the destination's polygon when the caller found it (nearestPoint), else 0.
  void requestMove(int handle, dtPolyRef ref = 0);
  const NavCrowdAgent* crowdAgent(const AgentState& s) const;
  void clearMove(int handle);
  void teleport(int handle, const Vec3& p);
  void stepped(AgentState& s, const Vec3& p);
  // The walking height at a point of the mesh whose mesh height is `meshY`.
  float groundHeightAt(const Vec3& p, float meshY) const { return groundHeight(p.x, p.z, meshY); }
  float remainingAlongPath(int handle);

 private:
  void rebuild();
  void rebuildCrowd();
  void placeInCrowd(AgentState& s, const Vec3& p);
  void takeOutOfCrowd(AgentState& s);
  void flushObstacles();
  float groundHeight(float x, float z, float nearY) const;
  void collectInput(NavBakeInput& in, NavBakeSettings& settings);
  bool loadBaked(NavSurface& s, NavBakedData& out);

  Engine& engine_;
  struct SurfaceEntry {
    Ref<NavSurface> surface;
    Vec3 position;  // where its rectangles were built
  };
  std::vector<SurfaceEntry> surfaces_;
  std::vector<NavRect> rects_;
  bool dirty_ = true;
  std::uint64_t checkedFrame_ = ~std::uint64_t{0};
  std::unique_ptr<NavMesh> mesh_;

  struct Obstacle {
    bool live = false;
    Vec3 center, half;
    float yaw = 0;
    std::uint32_t ref = 0;  // in the current mesh
    bool placed = false;
  };
  std::vector<Obstacle> obstacles_;
  std::vector<std::uint32_t> toRemove_;
  bool obstaclesDirty_ = false;

  std::unique_ptr<NavCrowd> crowd_;
  // Counts mesh changes (rebuilds, obstacle cuts): a polygon found before a change is stale.
  std::uint64_t meshVersion_ = 0;
  std::vector<std::unique_ptr<AgentState>> agents_;
  std::vector<int> freeAgents_;
  std::uint64_t tickedFrame_ = ~std::uint64_t{0};
};

struct NavWorld::AgentState {
  NavAgent* owner = nullptr;
  int crowdIndex = -1;  // -1: not in the crowd (off the mesh, or no mesh)
  bool live = false;
  bool wantsMove = false;   // a destination is set
  bool requested = false;   // ... and handed to the crowd
  bool arrived = false;
  std::uint64_t requestFrame = 0;
  Vec3 written;             // the position this world last gave the object
  NavCrowdAgent::Params params;
  // The destination's polygon, found when it was set, while the mesh is the same.
  dtPolyRef destinationRef = 0;
  std::uint64_t destinationVersion = ~std::uint64_t{0};
  std::uint64_t remainingFrame = ~std::uint64_t{0};
  float remaining = 0;
};

inline const NavCrowdAgent* NavWorld::crowdAgent(const AgentState& s) const {
  return crowd_ ? crowd_->agent(s.crowdIndex) : nullptr;
}

}  // namespace kalkan
