#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kalkan {

class Engine;
class NavSurface;

// A walkable rectangle in world space.
struct NavRect {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  float y = 0;
};

// The navigation state of one engine: the enabled surfaces and their areas flattened
// into world rectangles. Surfaces and agents share it; it lives while any of them does,
// so it needs no slot in the engine and never outlives it (every component hears
// onDisable during the engine's teardown).
class NavWorld {
 public:
  // A point stands on an area when it lies inside its rectangle and within this
  // height of its walking height.
  static constexpr float kStandTolerance = 1.0f;

  explicit NavWorld(Engine& engine) : engine_(engine) {}
  static std::shared_ptr<NavWorld> of(Engine& engine);

  void add(NavSurface& s);
  void remove(NavSurface& s);
  void markDirty() { dirty_ = true; }

  // Rebuilt at most once per frame, when a surface came, went, changed or moved.
  const std::vector<NavRect>& rects();
  // The area the point stands on, or -1. `hint` (the area of the last query) is tried first.
  int areaAt(const Vec3& p, int hint = -1);
  // The nearest point of the surface at walking height; false when there is none.
  bool nearestPoint(const Vec3& p, Vec3& out, int* area = nullptr);

 private:
  void refresh();
  bool standsOn(const NavRect& r, const Vec3& p) const;

  Engine& engine_;
  struct Entry {
    Ref<NavSurface> surface;
    Vec3 position;  // where its rectangles were built
  };
  std::vector<Entry> surfaces_;
  std::vector<NavRect> rects_;
  bool dirty_ = true;
  std::uint64_t checkedFrame_ = ~std::uint64_t{0};
};

}  // namespace kalkan
