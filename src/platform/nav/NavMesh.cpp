/*
 * Bakes walkable triangles and blockers into compressed tile layers, carries those layers through
 * a checksummed byte format, and turns them into a live Detour mesh. bakeNavMesh fills a
 * NavBakedData, serialize and parse move it to and from bytes, and NavMesh::build hands its layers
 * to a tile cache that builds the mesh tiles. The same run-length compressor must serve both ends,
 * because the cache unpacks what the bake packed. Once the mesh is live, obstacle changes are only
 * queued on the cache, and update() has to run before the mesh shows them.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kalkan {

namespace {

// A tile holds at most this many layers (floors over one another).
constexpr int kMaxLayersPerTile = 4;
constexpr int kMaxObstacles = 256;
constexpr char kFileMagic[8] = {'K', 'L', 'K', 'N', 'A', 'V', 'M', 'S'};
// parse accepts this number and no other, so a change to the fields or their order in serialize
// needs a new one.
constexpr std::uint32_t kFileVersion = 1;

// Layers are runs of equal heights and flags over open ground: stored as (count, byte) runs.
struct RunLengthLayers : dtTileCacheCompressor {
  // The worst case has no two equal neighbours: each byte becomes a pair, so 100 bytes need 200.
  int maxCompressedSize(const int bufferSize) override { return bufferSize * 2; }
  dtStatus compress(const unsigned char* in, const int n, unsigned char* out, const int max, int* size) override {
    int o = 0;
    for (int i = 0; i < n;) {
      // A run stops at 255 because its count is stored in one byte: 300 equal bytes become (255,
      // v) and (45, v).
      int run = 1;
      while (i + run < n && run < 255 && in[i + run] == in[i]) ++run;
      if (o + 2 > max) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
      out[o++] = static_cast<unsigned char>(run);
      out[o++] = in[i];
      i += run;
    }
    *size = o;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* in, const int n, unsigned char* out, const int max, int* size) override {
    // Packed data is made of whole pairs, so an odd length cannot have come from compress.
    if (n < 0 || n % 2 != 0) return DT_FAILURE | DT_INVALID_PARAM;
    int o = 0;
    for (int i = 0; i < n; i += 2) {
      const int run = in[i];
      // compress never writes a zero count. The room is checked before the memset, so a bad count
      // cannot write past the output.
      if (run == 0 || o + run > max) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
      std::memset(out + o, in[i + 1], static_cast<std::size_t>(run));
      o += run;
    }
    *size = o;
    return DT_SUCCESS;
  }
};

// Every polygon built is walkable ground; the default query filter wants a flag set.
struct GroundFlags : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) polyFlags[i] = polyAreas[i] == DT_TILECACHE_NULL_AREA ? 0 : 1;
  }
};

// serialize and parse both hash with this, so changing either constant makes parse refuse the
// files already written.
std::uint64_t fnv1a(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Appends the value's raw bytes in the machine's own order. Callers cast integers to fixed-width
// types first, so that the size in the file does not depend on the platform.
template <class T>
void put(std::vector<unsigned char>& out, const T& v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

// A cursor over bytes from `at` up to `end`. `at` must never pass `end`, or the unsigned
// subtraction in get() would wrap and let reads run on. A failed get() moves nothing and leaves
// its argument alone.
struct Reader {
  const std::vector<unsigned char>& bytes;
  std::size_t at = 0;
  std::size_t end;
  template <class T>
  bool get(T& v) {
    if (end - at < sizeof(T)) return false;
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
};

// Shared by bake, parse and build. NaN and infinity fail, the cell sizes must be above 0 because
// they are divided by, and a tile side stops at 255 because the layer header keeps it in one byte.
bool settingsSane(const NavBakeSettings& s) {
  const auto pos = [](float v) { return std::isfinite(v) && v > 0.0f; };
  return pos(s.agentRadius) && pos(s.agentHeight) && std::isfinite(s.agentClimb) && s.agentClimb >= 0.0f &&
         std::isfinite(s.agentSlope) && s.agentSlope >= 0.0f && s.agentSlope <= 90.0f && pos(s.cellSize) &&
         pos(s.cellHeight) && s.tileSize >= 8 && s.tileSize <= 255;
}

}  // namespace

void NavBakeInput::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  // The index of the first new vertex: a second quad starts at 4 and adds the triangles (4, 6, 5)
  // and (4, 7, 6).
  const int base = static_cast<int>(verts.size() / 3);
  for (const Vec3& v : {a, b, c, d}) {
    verts.insert(verts.end(), {v.x, v.y, v.z});
    // Three floats stored means this is the very first vertex. The bounds start from it, since
    // growing them from their initial value would pull that point into the box.
    min = verts.size() == 3 ? v : Vec3{std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
    max = verts.size() == 3 ? v : Vec3{std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
  }
  // Wound so that Recast sees the face pointing up.
  tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// With no triangles or with settings out of range the result holds the settings but no layers,
// which NavMesh::build refuses.
NavBakedData bakeNavMesh(const NavBakeInput& in, const NavBakeSettings& s) {
  NavBakedData out;
  out.settings = s;
  if (in.tris.empty() || !settingsSane(s)) return out;
  const float cs = s.cellSize, ch = s.cellHeight;
  // Room above the highest ground for the agent, and a cell below the lowest.
  const float bmin[3] = {in.min.x, in.min.y - ch, in.min.z};
  const float bmax[3] = {in.max.x, in.max.y + s.agentHeight + ch, in.max.z};
  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, cs, &gw, &gh);
  const int ts = s.tileSize;
  out.origin = {bmin[0], bmin[1], bmin[2]};
  // Rounds up so that a partly covered tile still counts: 130 cells in tiles of 64 give (130 + 63)
  // / 64 = 3.
  out.tilesX = (gw + ts - 1) / ts;
  out.tilesZ = (gh + ts - 1) / ts;

  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Height and radius round up and climb rounds down, so whole cells never make the agent smaller
  // or a better climber than asked. The default settings give a height of 10 cells, a climb of 2
  // and a radius of 2 (0.5 / 0.3 = 1.67).
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
  cfg.tileSize = ts;
  // Each tile is rasterised with a margin of its neighbours' ground. Without it the erosion would
  // treat the tile's edge as a wall and leave gaps between tiles. A radius of 2 gives a border of
  // 5, so a 64-cell tile is worked on as 74 cells.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = ts + cfg.borderSize * 2;
  cfg.height = ts + cfg.borderSize * 2;

  rcContext ctx(false);
  RunLengthLayers stored;
  const int nverts = static_cast<int>(in.verts.size() / 3);
  const int ntris = static_cast<int>(in.tris.size() / 3);
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris));
  for (int ty = 0; ty < out.tilesZ; ++ty) {
    for (int tx = 0; tx < out.tilesX; ++tx) {
      // The tile's box grown by the border on both sides: with 64 cells and a border of 5, tile 1
      // spans cells 59 to 133.
      float tmin[3] = {bmin[0] + (tx * ts - cfg.borderSize) * cs, bmin[1], bmin[2] + (ty * ts - cfg.borderSize) * cs};
      float tmax[3] = {bmin[0] + ((tx + 1) * ts + cfg.borderSize) * cs, bmax[1],
                       bmin[2] + ((ty + 1) * ts + cfg.borderSize) * cs};
      // A failure below only clears `ok` and skips the later steps, so control always reaches the
      // three frees at the end of the loop, which accept null.
      rcHeightfield* hf = rcAllocHeightfield();
      rcCompactHeightfield* chf = rcAllocCompactHeightfield();
      rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
      bool ok = hf && chf && lset && rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, tmin, tmax, cs, ch);
      if (ok) {
        // rcMarkWalkableTriangles sets the walkable entries but does not clear the others, and the
        // buffer is reused for each tile.
        std::fill(areas.begin(), areas.end(), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nverts, in.tris.data(), ntris,
                                areas.data());
        ok = rcRasterizeTriangles(&ctx, in.verts.data(), nverts, in.tris.data(), areas.data(), ntris, *hf,
                                  cfg.walkableClimb);
      }
      if (ok) {
        // This filter can turn a span walkable, so the headroom filter has to follow it. The other
        // way round, spans just ruled out for a low ceiling could be let back in.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
      }
      if (ok) {
        // Blockers go in before the erosion, so agents keep their radius off them too.
        for (const NavBlocker& b : in.blockers) {
          // The corners are Vec2, so their y is world Z. A beam whose bottom is at 1.5 blocks from
          // -0.5 up for an agent 2 high, which closes the ground at 0 beneath it.
          float poly[12];
          for (int i = 0; i < 4; ++i) {
            poly[i * 3] = b.corners[i].x;
            poly[i * 3 + 1] = b.minY;
            poly[i * 3 + 2] = b.corners[i].y;
          }
          // The head counts: ground under a blocker's bottom within an agent height is blocked.
          rcMarkConvexPolyArea(&ctx, poly, 4, b.minY - s.agentHeight, b.maxY, RC_NULL_AREA, *chf);
        }
        // The layers copy the area marks, so the erosion has to be done before they are cut.
        ok = rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
             rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
      }
      // Layers past the fourth are dropped, which keeps the total within the limit that parse
      // checks and build reserves. Testing `ok` first also keeps a null `lset` from being read.
      for (int i = 0; ok && i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int size = 0;
        if (dtStatusSucceed(
                dtBuildTileCacheLayer(&stored, &header, layer.heights, layer.areas, layer.cons, &data, &size))) {
          out.layers.emplace_back(data, data + size);
        }
        // The built layer, header included, was copied into `out`, so Detour's own buffer is
        // released here whether or not the build succeeded.
        dtFree(data);
      }
      rcFreeHeightfieldLayerSet(lset);
      rcFreeCompactHeightfield(chf);
      rcFreeHeightField(hf);
    }
  }
  return out;
}

// Fields are written one at a time, not as whole structs, so padding bytes never reach the file.
// parse must read them in exactly this order.
std::vector<unsigned char> NavBakedData::serialize() const {
  std::vector<unsigned char> out(kFileMagic, kFileMagic + sizeof kFileMagic);
  put(out, kFileVersion);
  put(out, settings.agentRadius);
  put(out, settings.agentHeight);
  put(out, settings.agentClimb);
  put(out, settings.agentSlope);
  put(out, settings.cellSize);
  put(out, settings.cellHeight);
  put(out, static_cast<std::int32_t>(settings.tileSize));
  put(out, origin.x);
  put(out, origin.y);
  put(out, origin.z);
  put(out, static_cast<std::int32_t>(tilesX));
  put(out, static_cast<std::int32_t>(tilesZ));
  put(out, static_cast<std::uint32_t>(layers.size()));
  for (const auto& l : layers) {
    put(out, static_cast<std::uint32_t>(l.size()));
    out.insert(out.end(), l.begin(), l.end());
  }
  // The hash is worked out before put() appends it, so it covers everything ahead of it, the magic
  // included, and not itself.
  put(out, fnv1a(out.data(), out.size()));
  return out;
}

// Checks the magic, then the checksum, then the fields. The result is gathered in a local and
// moved to `out` at the very end, so a refused file leaves `out` untouched.
bool NavBakedData::parse(const std::vector<unsigned char>& bytes, NavBakedData& out, std::string& error) {
  constexpr std::size_t kTrailer = sizeof(std::uint64_t);
  // sizeof binds tighter than the plus, so the least length is 8 + 8 = 16 bytes.
  if (bytes.size() < sizeof kFileMagic + kTrailer || std::memcmp(bytes.data(), kFileMagic, sizeof kFileMagic) != 0) {
    error = "not a navigation mesh file";
    return false;
  }
  std::uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + bytes.size() - kTrailer, kTrailer);
  if (sum != fnv1a(bytes.data(), bytes.size() - kTrailer)) {
    error = "the file is damaged (checksum mismatch)";
    return false;
  }
  Reader r{bytes, sizeof kFileMagic, bytes.size() - kTrailer};
  std::uint32_t version = 0, count = 0;
  std::int32_t tileSize = 0, tx = 0, tz = 0;
  NavBakedData d;
  // The chain stops at the first failure, so the fields of a file with another version are never
  // interpreted.
  bool ok = r.get(version) && version == kFileVersion && r.get(d.settings.agentRadius) &&
            r.get(d.settings.agentHeight) && r.get(d.settings.agentClimb) && r.get(d.settings.agentSlope) &&
            r.get(d.settings.cellSize) && r.get(d.settings.cellHeight) && r.get(tileSize) && r.get(d.origin.x) &&
            r.get(d.origin.y) && r.get(d.origin.z) && r.get(tx) && r.get(tz) && r.get(count);
  d.settings.tileSize = tileSize;
  d.tilesX = tx;
  d.tilesZ = tz;
  // Bounds the counts before anything is sized by them: a 2 by 3 grid may hold at most 24 layers.
  // The limit of 1024 a side also keeps the tile count in build within an int.
  ok = ok && settingsSane(d.settings) && d.origin.isFinite() && tx >= 0 && tz >= 0 && tx <= 1024 && tz <= 1024 &&
       static_cast<std::uint64_t>(count) <= static_cast<std::uint64_t>(tx) * tz * kMaxLayersPerTile;
  for (std::uint32_t i = 0; ok && i < count; ++i) {
    std::uint32_t size = 0;
    // Compares against the bytes left rather than adding to `at`, so a huge size cannot wrap past
    // the check.
    ok = r.get(size) && size >= sizeof(dtTileCacheLayerHeader) && r.end - r.at >= size;
    if (ok) {
      d.layers.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(r.at + size));
      r.at += size;
    }
  }
  // Bytes left over after the last layer count as malformed too.
  if (!ok || r.at != r.end) {
    error = version != kFileVersion ? "made by another version of the baker" : "the file is malformed";
    return false;
  }
  out = std::move(d);
  return true;
}

// The cache keeps pointers to these three objects, so they sit on the heap at a fixed address and
// must outlive it.
struct NavMesh::Glue {
  dtTileCacheAlloc alloc;
  RunLengthLayers stored;
  GroundFlags flags;
};

// The query goes before the mesh it reads, and glue_ is destroyed after this body, once the cache
// is gone. A build that stopped halfway ends here too, with some pointers still null, which the
// free functions accept.
NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeTileCache(cache_);
  dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::build(const NavBakedData& data, std::string& error) {
  std::unique_ptr<NavMesh> m(new NavMesh());
  m->settings_ = data.settings;
  m->glue_ = std::make_unique<Glue>();
  const NavBakeSettings& s = data.settings;
  if (!settingsSane(s) || data.tilesX <= 0 || data.tilesZ <= 0 || data.layers.empty()) {
    error = "nothing walkable to build a mesh from";
    return nullptr;
  }
  // Reserves all four layers for each grid position, however many were baked: an 8 by 8 grid takes
  // 256 slots.
  const int tileCount = data.tilesX * data.tilesZ * kMaxLayersPerTile;

  dtTileCacheParams tcp{};
  tcp.orig[0] = data.origin.x;
  tcp.orig[1] = data.origin.y;
  tcp.orig[2] = data.origin.z;
  tcp.cs = s.cellSize;
  tcp.ch = s.cellHeight;
  tcp.width = s.tileSize;
  tcp.height = s.tileSize;
  // These are in world units, unlike the cell counts that the bake gives Recast.
  tcp.walkableHeight = s.agentHeight;
  tcp.walkableRadius = s.agentRadius;
  tcp.walkableClimb = s.agentClimb;
  tcp.maxSimplificationError = 1.3f;
  tcp.maxTiles = tileCount;
  tcp.maxObstacles = kMaxObstacles;
  m->cache_ = dtAllocTileCache();
  if (!m->cache_ || dtStatusFailed(m->cache_->init(&tcp, &m->glue_->alloc, &m->glue_->stored, &m->glue_->flags))) {
    error = "cannot set up the tile cache";
    return nullptr;
  }

  // A 32-bit polygon reference has 22 bits for the tile and the polygon within it.
  const int tileBits = std::min(14, static_cast<int>(std::bit_width(std::bit_ceil(static_cast<unsigned>(tileCount)))) - 1);
  dtNavMeshParams np{};
  std::copy(tcp.orig, tcp.orig + 3, np.orig);
  np.tileWidth = s.tileSize * s.cellSize;
  np.tileHeight = s.tileSize * s.cellSize;
  // A 10 by 10 grid needs 400 slots, rounded up to 512: 9 bits for tiles, leaving 13 bits or 8192
  // polygons in each. The cap of 14 tile bits always leaves at least 256 polygons.
  np.maxTiles = 1 << tileBits;
  np.maxPolys = 1 << (22 - tileBits);
  m->mesh_ = dtAllocNavMesh();
  if (!m->mesh_ || dtStatusFailed(m->mesh_->init(&np))) {
    error = "cannot set up the navigation mesh";
    return nullptr;
  }
  for (const auto& layer : data.layers) {
    // The cache takes ownership and releases the block with dtFree, so it needs its own dtAlloc
    // copy and not a pointer into `data`.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(layer.size()), DT_ALLOC_PERM));
    if (!copy) {
      error = "out of memory";
      return nullptr;
    }
    std::memcpy(copy, layer.data(), layer.size());
    if (dtStatusFailed(m->cache_->addTile(copy, static_cast<int>(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      // A refused tile was not taken over by the cache, so the copy is still ours to free.
      dtFree(copy);
      error = "a tile layer is malformed";
      return nullptr;
    }
  }
  // Runs after all layers are added, because each call builds every layer the cache holds at that
  // position. A position without layers succeeds and adds nothing.
  for (int ty = 0; ty < data.tilesZ; ++ty)
    for (int tx = 0; tx < data.tilesX; ++tx)
      if (dtStatusFailed(m->cache_->buildNavMeshTilesAt(tx, ty, m->mesh_))) {
        error = "a tile does not build";
        return nullptr;
      }
  m->query_ = dtAllocNavMeshQuery();
  if (!m->query_ || dtStatusFailed(m->query_->init(m->mesh_, 4096))) {
    error = "cannot set up path queries";
    return nullptr;
  }
  return m;
}

// Only the ground extents grow: half sizes of 2 by 0.5 with a radius of 0.5 become 2.5 by 1. A yaw
// that is not finite also gives 0, which removeObstacle ignores.
std::uint32_t NavMesh::addObstacle(const Vec3& center, const Vec3& half, float yaw) {
  const float c[3] = {center.x, center.y, center.z};
  const float r = settings_.agentRadius;
  const float h[3] = {std::fabs(half.x) + r, std::fabs(half.y), std::fabs(half.z) + r};
  dtObstacleRef ref = 0;
  if (!std::isfinite(yaw) || dtStatusFailed(cache_->addBoxObstacle(c, h, yaw, &ref))) return 0;
  return ref;
}

void NavMesh::removeObstacle(std::uint32_t ref) {
  if (ref != 0) cache_->removeObstacle(ref);
}

// Detour rebuilds at most one tile per call, so an obstacle lying across several tiles needs
// several calls before this returns true.
bool NavMesh::update() {
  bool upToDate = false;
  cache_->update(0.0f, mesh_, &upToDate);
  return upToDate;
}

}  // namespace kalkan
