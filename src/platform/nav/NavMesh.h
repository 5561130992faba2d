#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtTileCache;

namespace kalkan {

// How a navigation mesh is baked: the agent it is made for and the voxel grid.
struct NavBakeSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;  // degrees
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  int tileSize = 64;  // cells along a tile's side

  bool operator==(const NavBakeSettings&) const = default;
};

// A box that is not walkable (a wall, a rock): its footprint on the ground and its height range.
struct NavBlocker {
  Vec2 corners[4];  // on the XZ plane, in order around the box
  float minY = 0, maxY = 0;
};

// What a mesh is baked from: walkable triangles (the ground) and blockers.
struct NavBakeInput {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;     // three vertex indices per triangle
  std::vector<NavBlocker> blockers;
  Vec3 min, max;

  void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
};

// A baked mesh in its stored form: the settings, the grid and one compressed layer per tile
// layer. It is what a pre-baked mesh file holds, and equal bakes give equal bytes.
struct NavBakedData {
  NavBakeSettings settings;
  Vec3 origin;
  int tilesX = 0, tilesZ = 0;
  std::vector<std::vector<unsigned char>> layers;

  std::vector<unsigned char> serialize() const;
  // False (and `error` says why) for anything that is not an intact mesh file.
  static bool parse(const std::vector<unsigned char>& bytes, NavBakedData& out, std::string& error);
};

// Rasterises the input tile by tile (Recast) into the stored layers.
NavBakedData bakeNavMesh(const NavBakeInput& input, const NavBakeSettings& settings);

// A live mesh: the Detour mesh built from the stored layers, its tile cache (which rebuilds
// the tiles under an obstacle when one is added or removed) and a query object.
class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Null (and `error` says why) when the layers do not make a mesh.
  static std::unique_ptr<NavMesh> build(const NavBakedData& data, std::string& error);

  dtNavMesh* mesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }
  const NavBakeSettings& settings() const { return settings_; }

  // A box obstacle turned about Y, grown by the agent radius so agents keep clear of it.
  // Takes effect at the next update(). 0 when the cache is full.
  std::uint32_t addObstacle(const Vec3& center, const Vec3& halfExtents, float yawRadians);
  void removeObstacle(std::uint32_t ref);
  // Rebuilds the tiles touched by obstacle changes; true when nothing is left to do.
  bool update();

 private:
  NavMesh() = default;
  struct Glue;
  NavBakeSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtTileCache* cache_ = nullptr;
  std::unique_ptr<Glue> glue_;
};

}  // namespace kalkan
