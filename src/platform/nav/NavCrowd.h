#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include "platform/core/Math.h"

namespace kalkan {

// One member of the crowd: its settings, where it is, how it moves and the corridor of
// polygons it follows to its target.
struct NavCrowdAgent {
  static constexpr int kMaxCorners = 4;
  static constexpr int kMaxNeighbours = 6;

  enum class Target : std::uint8_t {
    None,        // stands
    Requesting,  // walks the corridor it has (if any) until a path is planned
    Valid,       // follows its corridor
    Failed,      // no path: stands
  };

  struct Params {
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    bool operator==(const Params&) const = default;
  };

  Params params;
  Vec3 pos;   // on the mesh surface
  Vec3 vel;   // as moved in the last step
  Vec3 dvel;  // wanted by the steering
  dtPathCorridor corridor;

  Target target = Target::None;
  dtPolyRef targetRef = 0;
  Vec3 targetPos;
  // The path ends short of the target: it is out of reach from here.
  bool partial = false;
  bool inPlanQueue = false;
  float slidSincePlan = 0.0f;
  float sincePlan = 0.0f;
  float sinceTopology = 0.0f;

  // The straightened path ahead: up to kMaxCorners turns, the last flagged as the end when
  // the path ends there. Worked out again when the corridor changes, when the first corner
  // is reached and every few frames; between those the turns ahead are the same.
  int ncorners = 0;
  Vec3 corners[kMaxCorners];
  unsigned char cornerFlags[kMaxCorners]{};
  bool cornersStale = true;
  std::uint32_t cornersAge = 0;

  int neighbours[kMaxNeighbours]{};
  int nneighbours = 0;

  bool onLastLeg() const;
};

// The crowd of a mesh: moves every agent along its corridor a step at a time, keeping agents
// apart (separation while steering, then a pass that pushes overlapping agents aside) and
// on the mesh. A target that moves a little slides the end of the corridor; a new or far
// target, a corridor cut by a mesh change and a stale slide plan a path, a bounded number
// each step in the order asked. Deterministic: agents go in slot order.
class NavCrowd {
 public:
  explicit NavCrowd(dtNavMeshQuery& query);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // The slot of a new agent put on the mesh at its point nearest `pos`; -1 when there is none.
  int add(const Vec3& pos, const NavCrowdAgent::Params& params);
  void remove(int slot);
  NavCrowdAgent* agent(int slot) { return slot >= 0 && slot < static_cast<int>(agents_.size()) ? agents_[static_cast<std::size_t>(slot)].get() : nullptr; }

  // Walks to `pos` in polygon `ref`, re-using the corridor when the target moved a little.
  void requestMove(int slot, dtPolyRef ref, const Vec3& pos);
  // Stands where it is, at once.
  void resetMove(int slot);
  // Polygons were rebuilt (obstacles): every corridor is checked at the next step.
  void meshChanged() { meshChanged_ = true; }

  void update(float dt);

  // The length of the agent's walk along its corridor to the corridor's end; negative
  // when it has no corridor.
  float walkLeft(const NavCrowdAgent& a);

  // Tuning, shared with the benchmarks and tests that reason about it.
  static constexpr int kPlansPerUpdate = 8;
  static constexpr float kSlideReach = 1.0f;      // a target moved this far or less slides
  static constexpr float kSlideReplan = 12.0f;    // ... until the slides add up to this
  static constexpr int kCornerRefreshFrames = 10;

 private:
  void validate(NavCrowdAgent& a);
  void startPlans();
  void plan(NavCrowdAgent& a);
  void queuePlan(int slot);
  void buildGrid();
  void findNeighbours(int slot);
  void updateCorners(NavCrowdAgent& a, float dt);
  void steer(NavCrowdAgent& a);
  void resolveCollisions();
  void optimizeTopology();
  // The length of the straightened walk along `path` from `from` to `to`.
  float straightLength(const Vec3& from, const float* to, const dtPolyRef* path, int n);

  dtNavMeshQuery& query_;
  dtQueryFilter filter_;
  std::vector<std::unique_ptr<NavCrowdAgent>> agents_;
  std::vector<int> free_;
  int live_ = 0;
  bool meshChanged_ = false;
  std::uint32_t frame_ = 0;
  std::vector<int> planQueue_;  // slots waiting for a path, oldest first
  std::size_t planHead_ = 0;
  int topologyNext_ = 0;

  // What the neighbour search and the collision pass read of every agent, by slot, in
  // one block: they visit many agents for each one they move.
  struct Packed {
    float x, y, z, radius, height;
  };
  std::vector<Packed> packed_;
  // The collision pass's agents (those with neighbours), their pushes and neighbours.
  std::vector<int> touching_;
  std::vector<Vec3> pushes_;
  // A third of the crowd looks for its neighbours each step: a list two steps old is near
  // enough at walking speeds (a few hundredths of the reach). All look again after an
  // agent leaves.
  static constexpr int kNeighbourFrames = 3;
  bool neighboursStale_ = true;
  // The neighbour grid over the crowd's bounds, rows of cells one after another: agents
  // sorted by cell each step (counting sort), so a row of cells is one run of agents.
  static constexpr float kCellSize = 2.0f;
  float cell_ = kCellSize;
  float gridX_ = 0.0f, gridZ_ = 0.0f;
  int gridW_ = 0, gridH_ = 0;
  std::vector<int> cellStart_;
  std::vector<int> cellItems_;
  std::vector<Packed> cellPacked_;
  std::vector<std::uint32_t> agentCell_;
  std::vector<dtPolyRef> pathScratch_;
  std::vector<int> fillScratch_;
  std::vector<dtPolyRef> topologyScratch_;
  std::vector<Vec3> cornerScratch_;
};

}  // namespace kalkan
