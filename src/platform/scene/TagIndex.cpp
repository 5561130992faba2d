#include "platform/scene/TagIndex.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

TagIndex::TagIndex() = default;

TagIndex::~TagIndex() {
  for (auto& [tag, g] : groups_)
    for (SceneObject* o : g->members) o->tagGroup_ = nullptr;
}

void TagIndex::join(TagGroup& g, SceneObject& o) {
  o.tagGroup_ = &g;
  o.tagSlot_ = static_cast<std::uint32_t>(g.members.size());
  g.members.push_back(&o);
  g.stale = true;
}

void TagIndex::forget(SceneObject& o) {
  TagGroup* g = o.tagGroup_;
  if (!g) return;
  SceneObject* last = g->members.back();
  g->members[o.tagSlot_] = last;
  last->tagSlot_ = o.tagSlot_;
  g->members.pop_back();
  g->stale = true;  // the grid may hold the object: never read it again
  o.tagGroup_ = nullptr;
}

void TagIndex::retag(SceneObject& o, std::string tag) {
  forget(o);
  if (auto it = groups_.find(tag); it != groups_.end()) join(*it->second, o);
  o.tag_ = std::move(tag);
}

namespace {
// About this many members to a cell, and at most this many cells a side, so a member far
// out cannot make the grid huge.
constexpr float kMembersPerCell = 1.0f;
constexpr int kMaxCellsPerSide = 512;
}  // namespace

void TagIndex::rebuild(TagGroup& g) {
  g.stale = false;
  const std::size_t n = g.members.size();
  g.objects.resize(n);
  g.xs.resize(n);
  g.ys.resize(n);
  g.zs.resize(n);
  if (n == 0) {
    g.nx = g.nz = 0;
    g.cellStart.assign(1, 0);
    return;
  }
  std::vector<Vec3> at(n);
  Vec3 mn = g.members[0]->position(), mx = mn;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 p = g.members[i]->position();
    at[i] = p;
    mn = {std::min(mn.x, p.x), 0, std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), 0, std::max(mx.z, p.z)};
  }
  const float w = std::max(mx.x - mn.x, 1e-3f), d = std::max(mx.z - mn.z, 1e-3f);
  float cell = std::sqrt(w * d * kMembersPerCell / static_cast<float>(n));
  cell = std::max({cell, w / kMaxCellsPerSide, d / kMaxCellsPerSide, 1e-3f});
  g.minX = mn.x;
  g.minZ = mn.z;
  g.cell = cell;
  g.nx = std::clamp(static_cast<int>(w / cell) + 1, 1, kMaxCellsPerSide);
  g.nz = std::clamp(static_cast<int>(d / cell) + 1, 1, kMaxCellsPerSide);
  auto cellOf = [&](const Vec3& p) {
    const int cx = std::clamp(static_cast<int>((p.x - g.minX) / g.cell), 0, g.nx - 1);
    const int cz = std::clamp(static_cast<int>((p.z - g.minZ) / g.cell), 0, g.nz - 1);
    return static_cast<std::size_t>(cz) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(cx);
  };
  g.cellStart.assign(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.nz) + 1, 0);
  for (const Vec3& p : at) ++g.cellStart[cellOf(p) + 1];
  for (std::size_t c = 1; c < g.cellStart.size(); ++c) g.cellStart[c] += g.cellStart[c - 1];
  std::vector<std::uint32_t> fill(g.cellStart.begin(), g.cellStart.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t k = fill[cellOf(at[i])]++;
    g.objects[k] = g.members[i];
    g.xs[k] = at[i].x;
    g.ys[k] = at[i].y;
    g.zs[k] = at[i].z;
  }
}

SceneObject* TagIndex::nearest(const std::vector<std::unique_ptr<SceneObject>>& objects, std::string_view tag,
                               const Vec3& point, float maxDistance) {
  if (!point.isFinite() || !(maxDistance >= 0.0f)) return nullptr;
  auto it = groups_.find(tag);
  if (it == groups_.end()) {
    auto g = std::make_unique<TagGroup>();
    for (const auto& o : objects)
      if (o && o->tag_ == tag) join(*g, *o);
    it = groups_.emplace(std::string(tag), std::move(g)).first;
  }
  TagGroup& g = *it->second;
  if (g.stale) rebuild(g);
  if (g.nx == 0) return nullptr;

  SceneObject* best = nullptr;
  float bestD = maxDistance * maxDistance;  // infinite stays infinite
  // Distances first, from the numbers alone; an object is looked at only when it would do
  // better than the best so far (an equal distance may be an earlier object).
  auto visit = [&](int x, int z) {
    if (x < 0 || z < 0 || x >= g.nx || z >= g.nz) return;
    // The cell's nearest edge on the ground is no farther than any member in it.
    const float x0 = g.minX + static_cast<float>(x) * g.cell, z0 = g.minZ + static_cast<float>(z) * g.cell;
    const float ex = std::max({x0 - point.x, point.x - (x0 + g.cell), 0.0f});
    const float ez = std::max({z0 - point.z, point.z - (z0 + g.cell), 0.0f});
    if (ex * ex + ez * ez > bestD) return;
    const std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(x);
    for (std::uint32_t i = g.cellStart[c], end = g.cellStart[c + 1]; i < end; ++i) {
      const float dx = g.xs[i] - point.x, dy = g.ys[i] - point.y, dz = g.zs[i] - point.z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d > bestD) continue;
      SceneObject* o = g.objects[i];
      if (d == bestD && best && o->slot_ > best->slot_) continue;
      if (!Engine::isLive(o) || !o->activeInHierarchy()) continue;
      best = o;
      bestD = d;
    }
  };
  auto cellIndex = [&](float v, float from, int n) {
    return static_cast<int>(std::clamp(std::floor((v - from) / g.cell), 0.0f, static_cast<float>(n - 1)));
  };
  const int cx = cellIndex(point.x, g.minX, g.nx);
  const int cz = cellIndex(point.z, g.minZ, g.nz);
  // Rings of cells around the point's cell: every cell of ring r is at least (r - 1) cells
  // away, so once that is farther than the best found, no later ring can do better.
  const int rings = std::max(g.nx, g.nz);
  visit(cx, cz);
  for (int r = 1; r <= rings; ++r) {
    const float near = static_cast<float>(r - 1) * g.cell;
    if (near * near > bestD) break;
    for (int x = cx - r; x <= cx + r; ++x) {
      visit(x, cz - r);
      visit(x, cz + r);
    }
    for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
      visit(cx - r, z);
      visit(cx + r, z);
    }
  }
  return best;
}

}  // namespace kalkan
