#include "platform/scene/TagIndex.h"

#include <algorithm>
#include <limits>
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
// A cell holding more than this many is split into patches of about this many, by a finer
// grid of at most this many cells a side.
constexpr std::uint32_t kCrowdedCell = 32;
constexpr float kPatchMembers = 8.0f;
constexpr int kMaxPatchSide = 32;
}  // namespace

void TagIndex::rebuild(TagGroup& g) {
  g.stale = false;
  const std::size_t n = g.members.size();
  g.objects.resize(n);
  g.xs.resize(n);
  g.ys.resize(n);
  g.zs.resize(n);
  g.patches.clear();
  if (n == 0) {
    g.grid = TagGrid{};
    g.cellStart.assign(1, 0);
    g.patchStart.assign(1, 0);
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
  TagGrid& t = g.grid;
  t = {mn.x, mn.z, cell, std::clamp(static_cast<int>(w / cell) + 1, 1, kMaxCellsPerSide),
       std::clamp(static_cast<int>(d / cell) + 1, 1, kMaxCellsPerSide)};
  const std::size_t cells = static_cast<std::size_t>(t.nx) * static_cast<std::size_t>(t.nz);
  g.cellStart.assign(cells + 1, 0);
  for (const Vec3& p : at) ++g.cellStart[cellOf(t, p.x, p.z) + 1];
  for (std::size_t c = 1; c <= cells; ++c) g.cellStart[c] += g.cellStart[c - 1];
  std::vector<std::uint32_t> fill(g.cellStart.begin(), g.cellStart.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t k = fill[cellOf(t, at[i].x, at[i].z)]++;
    g.objects[k] = g.members[i];
    g.xs[k] = at[i].x;
    g.ys[k] = at[i].y;
    g.zs[k] = at[i].z;
  }

  // A crowded cell (soldiers packed round the hero) is split by a finer grid into patches,
  // each with the bounds of its members, or every query near it would read all of them.
  g.patchStart.assign(cells + 1, 0);
  std::vector<std::uint32_t> counts, order;
  for (std::size_t c = 0; c < cells; ++c) {
    g.patchStart[c] = static_cast<std::uint32_t>(g.patches.size());
    const std::uint32_t from = g.cellStart[c], to = g.cellStart[c + 1];
    if (to - from <= kCrowdedCell) continue;
    const int side = std::clamp(static_cast<int>(std::ceil(std::sqrt((to - from) / kPatchMembers))), 2, kMaxPatchSide);
    const int cx = static_cast<int>(c % static_cast<std::size_t>(t.nx)), cz = static_cast<int>(c / static_cast<std::size_t>(t.nx));
    const TagGrid f{t.minX + static_cast<float>(cx) * t.cell, t.minZ + static_cast<float>(cz) * t.cell,
                    t.cell / static_cast<float>(side), side, side};
    counts.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) + 1, 0);
    order.resize(to - from);
    for (std::uint32_t k = from; k < to; ++k) ++counts[cellOf(f, g.xs[k], g.zs[k]) + 1];
    for (std::size_t s = 1; s < counts.size(); ++s) counts[s] += counts[s - 1];
    for (std::size_t s = 0; s + 1 < counts.size(); ++s) {
      if (counts[s] == counts[s + 1]) continue;
      g.patches.push_back({0, 0, 0, 0, from + counts[s], from + counts[s + 1]});
    }
    for (std::uint32_t k = from; k < to; ++k) order[counts[cellOf(f, g.xs[k], g.zs[k])]++] = k;
    // Stable within a patch, so the order among equals is the cell's.
    auto permute = [&](auto& v) {
      using T = typename std::decay_t<decltype(v)>::value_type;
      std::vector<T> copy(v.begin() + from, v.begin() + to);
      for (std::uint32_t k = 0; k < to - from; ++k) v[from + k] = copy[order[k] - from];
    };
    permute(g.objects);
    permute(g.xs);
    permute(g.ys);
    permute(g.zs);
    for (std::size_t p = g.patchStart[c]; p < g.patches.size(); ++p) {
      TagPatch& patch = g.patches[p];
      patch.minX = patch.maxX = g.xs[patch.from];
      patch.minZ = patch.maxZ = g.zs[patch.from];
      for (std::uint32_t k = patch.from; k < patch.to; ++k) {
        patch.minX = std::min(patch.minX, g.xs[k]);
        patch.maxX = std::max(patch.maxX, g.xs[k]);
        patch.minZ = std::min(patch.minZ, g.zs[k]);
        patch.maxZ = std::max(patch.maxZ, g.zs[k]);
      }
    }
  }
  g.patchStart[cells] = static_cast<std::uint32_t>(g.patches.size());
}

std::size_t TagIndex::cellOf(const TagGrid& grid, float x, float z) {
  const int cx = std::clamp(static_cast<int>((x - grid.minX) / grid.cell), 0, grid.nx - 1);
  const int cz = std::clamp(static_cast<int>((z - grid.minZ) / grid.cell), 0, grid.nz - 1);
  return static_cast<std::size_t>(cz) * static_cast<std::size_t>(grid.nx) + static_cast<std::size_t>(cx);
}

std::size_t TagIndex::slotOf(const SceneObject& o) { return o.slot_; }

// One query: the best so far, and the walk over the grid's cells out from the point.
struct NearestSearch {
  const TagGroup& g;
  Vec3 point;
  SceneObject* best = nullptr;
  float bestD = 0;

  // Distances first, from the numbers alone; an object is looked at only when it would do
  // better than the best so far (an equal distance may be an earlier object).
  void scan(std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t i = from; i < to; ++i) {
      const float dx = g.xs[i] - point.x, dy = g.ys[i] - point.y, dz = g.zs[i] - point.z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d > bestD) continue;
      SceneObject* o = g.objects[i];
      if (d == bestD && best && TagIndex::slotOf(*o) > TagIndex::slotOf(*best)) continue;
      if (!Engine::isLive(o) || !o->active()) continue;
      best = o;
      bestD = d;
    }
  }

  // On the ground, how far the point is from a box; no member in it is nearer.
  float gap(float x0, float z0, float x1, float z1) const {
    const float ex = std::max({x0 - point.x, point.x - x1, 0.0f});
    const float ez = std::max({z0 - point.z, point.z - z1, 0.0f});
    return ex * ex + ez * ez;
  }

  void visit(int x, int z) {
    const TagGrid& t = g.grid;
    if (x < 0 || z < 0 || x >= t.nx || z >= t.nz) return;
    const float x0 = t.minX + static_cast<float>(x) * t.cell, z0 = t.minZ + static_cast<float>(z) * t.cell;
    if (gap(x0, z0, x0 + t.cell, z0 + t.cell) > bestD) return;
    const std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(t.nx) + static_cast<std::size_t>(x);
    const std::uint32_t p0 = g.patchStart[c], p1 = g.patchStart[c + 1];
    if (p0 == p1) {
      scan(g.cellStart[c], g.cellStart[c + 1]);
      return;
    }
    // The nearest patch first, for a close best early; then the rest that may do better.
    std::uint32_t first = p0;
    float firstGap = std::numeric_limits<float>::infinity();
    for (std::uint32_t p = p0; p < p1; ++p) {
      const TagPatch& patch = g.patches[p];
      const float e = gap(patch.minX, patch.minZ, patch.maxX, patch.maxZ);
      if (e < firstGap) {
        firstGap = e;
        first = p;
      }
    }
    if (firstGap > bestD) return;
    scan(g.patches[first].from, g.patches[first].to);
    for (std::uint32_t p = p0; p < p1; ++p) {
      const TagPatch& patch = g.patches[p];
      if (p != first && gap(patch.minX, patch.minZ, patch.maxX, patch.maxZ) <= bestD) scan(patch.from, patch.to);
    }
  }

  // Rings of cells around the point's cell: every cell of ring r is at least (r - 1) cells
  // away, so once that is farther than the best found, no later ring can do better.
  void walk() {
    const TagGrid& t = g.grid;
    auto index = [&](float v, float from, int n) {
      return static_cast<int>(std::clamp(std::floor((v - from) / t.cell), 0.0f, static_cast<float>(n - 1)));
    };
    const int cx = index(point.x, t.minX, t.nx), cz = index(point.z, t.minZ, t.nz);
    visit(cx, cz);
    const int rings = std::max(t.nx, t.nz);
    for (int r = 1; r <= rings; ++r) {
      const float near = static_cast<float>(r - 1) * t.cell;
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
  }
};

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
  if (g.grid.nx == 0) return nullptr;
  NearestSearch q{g, point};
  q.bestD = maxDistance * maxDistance;  // infinite stays infinite
  q.walk();
  return q.best;
}

}  // namespace kalkan
