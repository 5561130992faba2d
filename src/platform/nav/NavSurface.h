#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class NavWorld;

// One walkable rectangle on the XZ plane. `center` is an offset from the surface's
// object position in world axes (the object's rotation and scale do not apply), and
// its height is the walking height; `size` is the extent along X and Z.
//   {"center": [0, 0, 5], "size": [40, 20]}
struct NavArea {
  Vec3 center;
  Vec2 size{1, 1};
};

template <>
struct FieldTraits<NavArea> {
  static constexpr const char* kind = "a walkable area ({\"center\": [x, y, z], \"size\": [x, z]})";
  static bool read(const Json& v, NavArea* out, FieldReader& r, std::string& err);
  static Json write(const NavArea& a);
};

// Colliders on these layers are walls to the mesh baker: a list of layer names.
//   "blockingLayers": ["Walls"]
struct NavLayers {
  std::vector<std::string> names;
  unsigned mask = 0;
};

template <>
struct FieldTraits<NavLayers> {
  static constexpr const char* kind = "a list of layer names";
  static bool read(const Json& v, NavLayers* out, FieldReader& r, std::string& err);
  static Json write(const NavLayers& l);
};

// A pre-baked mesh: a plain file name (ending in ".navmesh") in the scenes folder, next to
// the scene. Never a path.
struct NavMeshFile {
  std::string name;
  bool empty() const { return name.empty(); }
};

template <>
struct FieldTraits<NavMeshFile> {
  static constexpr const char* kind = "a file name ending in \".navmesh\"";
  static bool read(const Json& v, NavMeshFile* out, FieldReader& r, std::string& err);
  static Json write(const NavMeshFile& f) { return f.name; }
};

// The walkable surface of a scene: ground areas on one component; a scene may carry any
// number of surfaces. When the scene loads, a navigation mesh is baked from the areas of
// every enabled surface, minus the non-trigger box colliders on the blocking layers (walls,
// rocks), for an agent of the first surface's size; or loaded from the pre-baked file that
// surface names (`kalkan content bake` writes it; `content validate` checks it is current).
//   {"type": "NavSurface", "areas": [{"size": [100, 100]}], "blockingLayers": ["Walls"],
//    "agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 45}
// A disabled surface (or one on an inactive object) is not walkable. Moving the surface's
// object moves its areas and rebakes; so does a change to `areas` made in code, after
// areasChanged(). Colliders are read at the bake only: doors and breakable walls are
// NavObstacles, which cut the mesh while the game runs.
class NavSurface : public Component {
 public:
  std::vector<NavArea> areas;
  NavLayers blockingLayers{{"Walls"}, layerBit(layerIndex("Walls"))};
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;
  float cellSize = 0.3f;
  NavMeshFile bakedMesh;

  static void describe(Describer<NavSurface>& d);
  void onActivate() override;
  void onDeactivate() override;
  void areasChanged();

  NavBakeSettings bakeSettings() const;
  unsigned blockingMask() const { return blockingLayers.mask; }

 private:
  NavWorld* world_ = nullptr;  // the engine's module, which outlives every object
};

}  // namespace kalkan
