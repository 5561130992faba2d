#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kalkan {

class SceneObject;
struct NearestSearch;

// A grid over the ground (x, z); its cells' offsets into the arrays are cellStart.
struct TagGrid {
  float minX = 0, minZ = 0, cell = 1;
  int nx = 0, nz = 0;
};

// A run of members of a crowded cell that stand close together, and their bounds.
struct TagPatch {
  float minX, minZ, maxX, maxZ;
  std::uint32_t from, to;
};

// The objects of one indexed tag, and a grid of where they stood at the last query; the
// members of a crowded cell are split further into patches.
struct TagGroup {
  std::vector<SceneObject*> members;  // each knows its place here
  bool stale = true;                  // a member moved, came or went since the grid was made
  TagGrid grid;
  std::vector<std::uint32_t> cellStart;   // nx * nz + 1 offsets into the arrays below
  std::vector<std::uint32_t> patchStart;  // per cell + 1: its patches (none unless crowded)
  std::vector<TagPatch> patches;
  std::vector<SceneObject*> objects;
  std::vector<float> xs, ys, zs;  // apart, so a crowded cell is read as plain numbers
};

// The engine's index of tags, for "the nearest object tagged X": a tag is indexed from the
// first time it is asked for, and from then on every object that takes or drops it joins
// or leaves. The members' positions sit in a grid over the ground (x, z), rebuilt at the
// first query after a member moved, came or went, so a query looks at the cells around
// the point instead of at every object of the world.
class TagIndex {
 public:
  TagIndex();
  ~TagIndex();
  TagIndex(const TagIndex&) = delete;
  TagIndex& operator=(const TagIndex&) = delete;

  // The nearest live, active object with the tag, by distance in space; ties go to the
  // first in the engine's object order (that of findWithTag). Null when none is within
  // maxDistance.
  SceneObject* nearest(const std::vector<std::unique_ptr<SceneObject>>& objects, std::string_view tag,
                       const Vec3& point, float maxDistance);

  // Called by objects when their tag changes and when they go.
  void retag(SceneObject& o, std::string tag);
  static void forget(SceneObject& o);

 private:
  static void join(TagGroup& g, SceneObject& o);
  static void rebuild(TagGroup& g);
  static std::size_t cellOf(const TagGrid& grid, float x, float z);
  static std::size_t slotOf(const SceneObject& o);
  friend struct NearestSearch;

  std::map<std::string, std::unique_ptr<TagGroup>, std::less<>> groups_;
};

}  // namespace kalkan
