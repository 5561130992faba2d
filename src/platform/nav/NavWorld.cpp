#include "platform/nav/NavWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/nav/NavSurface.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {
// Points on an area's very edge count as on it, so an agent slid to the edge stays on.
constexpr float kEdgeSlack = 1e-4f;
}  // namespace

std::shared_ptr<NavWorld> NavWorld::of(Engine& engine) { return engine.extension<NavWorld>(); }

void NavWorld::add(NavSurface& s) {
  for (auto& e : surfaces_)
    if (e.surface.get() == &s) return;
  surfaces_.push_back({Ref<NavSurface>(&s), s.object().position()});
  dirty_ = true;
}

void NavWorld::remove(NavSurface& s) {
  std::erase_if(surfaces_, [&](const Entry& e) { return e.surface.empty() || e.surface.get() == &s; });
  dirty_ = true;
}

void NavWorld::refresh() {
  std::uint64_t frame = engine_.frame();
  if (frame == checkedFrame_ && !dirty_) return;
  checkedFrame_ = frame;
  for (auto& e : surfaces_) {
    NavSurface* s = e.surface.get();
    if (!s) {
      dirty_ = true;
      continue;
    }
    Vec3 p = s->object().position();
    if (!(p == e.position)) {
      e.position = p;
      dirty_ = true;
    }
  }
  if (!dirty_) return;
  dirty_ = false;
  std::erase_if(surfaces_, [](const Entry& e) { return e.surface.empty(); });
  rects_.clear();
  for (auto& e : surfaces_) {
    for (const NavArea& a : e.surface->areas) {
      Vec3 c = e.position + a.center;
      float hx = std::fabs(a.size.x) * 0.5f, hz = std::fabs(a.size.y) * 0.5f;
      NavRect r{c.x - hx, c.z - hz, c.x + hx, c.z + hz, c.y};
      if (std::isfinite(r.minX) && std::isfinite(r.maxX) && std::isfinite(r.minZ) && std::isfinite(r.maxZ) &&
          std::isfinite(r.y))
        rects_.push_back(r);
    }
  }
}

const std::vector<NavRect>& NavWorld::rects() {
  refresh();
  return rects_;
}

bool NavWorld::standsOn(const NavRect& r, const Vec3& p) const {
  return p.x >= r.minX - kEdgeSlack && p.x <= r.maxX + kEdgeSlack && p.z >= r.minZ - kEdgeSlack &&
         p.z <= r.maxZ + kEdgeSlack && std::fabs(p.y - r.y) <= kStandTolerance;
}

int NavWorld::areaAt(const Vec3& p, int hint) {
  refresh();
  if (hint >= 0 && static_cast<std::size_t>(hint) < rects_.size() && standsOn(rects_[static_cast<std::size_t>(hint)], p))
    return hint;
  int best = -1;
  float bestDy = 0;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    if (!standsOn(rects_[i], p)) continue;
    float dy = std::fabs(p.y - rects_[i].y);
    if (best < 0 || dy < bestDy) {
      best = static_cast<int>(i);
      bestDy = dy;
    }
  }
  return best;
}

bool NavWorld::nearestPoint(const Vec3& p, Vec3& out, int* area) {
  refresh();
  int best = -1;
  float bestD = 0;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    const NavRect& r = rects_[i];
    Vec3 q{std::clamp(p.x, r.minX, r.maxX), r.y, std::clamp(p.z, r.minZ, r.maxZ)};
    float d = sqrDistance(p, q);
    if (best < 0 || d < bestD) {
      best = static_cast<int>(i);
      bestD = d;
      out = q;
    }
  }
  if (area) *area = best;
  return best >= 0;
}

}  // namespace kalkan
