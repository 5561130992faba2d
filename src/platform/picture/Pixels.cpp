/*
 * Software drawing into a 32-bit pixel buffer, and reading and writing that buffer as PNG through
 * libpng. The shape methods cut a figure into horizontal runs and hand them to blendSpan, which
 * overwrites at full alpha and calls mixSpan for a partial one. blendSpan does not clip, so a
 * shape must bring its rows and columns inside the picture first. Circles, rings and polygons are
 * sampled at pixel centres, and a run includes its left end but not its right, so neighbouring
 * shapes can share an edge without blending it twice.
 */
#include "platform/picture/Pixels.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kalkan {

namespace {
// Adding 0.5 before the cast rounds instead of truncating: 0.5 gives 127.5 + 0.5 = 128.
std::uint32_t to8(float v) { return static_cast<std::uint32_t>(clamp01(finiteOr(v)) * 255.0f + 0.5f); }
int clampi(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }
// Round half up; the callers clamp the result to the picture.
int roundi(float v) {
  v = finiteOr(v);
  // Converting a float outside the range of int is undefined, so huge values are cut to a range
  // that fits before the cast.
  v = std::max(-1e9f, std::min(1e9f, v));
  return static_cast<int>(std::floor(v + 0.5f));
}
}  // namespace

// Discards the old picture: every pixel becomes opaque black, even when the size is unchanged.
// Negative sizes count as zero and leave an empty buffer.
void Pixels::resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  px_.assign(static_cast<std::size_t>(width_) * height_, 0xff000000u);
}

std::uint32_t Pixels::pack(const Color& c) { return to8(c.r) | to8(c.g) << 8 | to8(c.b) << 16 | to8(c.a) << 24; }

// There is no bounds check here or in at(), so x and y must lie inside the picture.
Color Pixels::colorAt(int x, int y) const {
  std::uint32_t p = at(x, y);
  return {(p & 0xff) / 255.0f, (p >> 8 & 0xff) / 255.0f, (p >> 16 & 0xff) / 255.0f, (p >> 24) / 255.0f};
}

// The alpha of `c` is ignored, which keeps the cleared picture opaque.
void Pixels::clear(const Color& c) { std::fill(px_.begin(), px_.end(), pack(Color{c.r, c.g, c.b, 1.0f})); }

// The picture stays opaque: what is drawn mixes into what is there.
void Pixels::mixSpan(std::uint32_t* row, int n, std::uint32_t rgb, std::uint32_t alpha) {
  const std::uint32_t inv = 255 - alpha;
  // Red and blue are multiplied together in one word, each with eight spare bits above it. The two
  // weights sum to 255, so a channel reaches at most 255 * 255 + 128 = 65153, below 65536, and
  // cannot carry into its neighbour. Example: 200 over 100 at alpha 128 gives (100 * 127 + 200 *
  // 128 + 128) >> 8 = 150.
  const std::uint32_t srb = (rgb & 0x00ff00ffu) * alpha, sg = (rgb & 0x0000ff00u) * alpha;
  for (int x = 0; x < n; ++x) {
    std::uint32_t d = row[x];
    std::uint32_t rb = ((d & 0x00ff00ffu) * inv + srb + 0x00800080u) >> 8 & 0x00ff00ffu;
    std::uint32_t g = ((d & 0x0000ff00u) * inv + sg + 0x00008000u) >> 8 & 0x0000ff00u;
    row[x] = rb | g | 0xff000000u;
  }
}

// Edges are rounded to whole pixels, so 1.4 to 3.6 covers columns 1, 2 and 3. Swapped corners, or
// two edges that round to the same pixel, draw nothing.
void Pixels::fillRect(float x0, float y0, float x1, float y1, const Color& c) {
  int ix0 = clampi(roundi(x0), 0, width_);
  int ix1 = clampi(roundi(x1), 0, width_);
  int iy0 = clampi(roundi(y0), 0, height_);
  int iy1 = clampi(roundi(y1), 0, height_);
  std::uint32_t rgb = pack(c) & 0x00ffffffu, a = to8(c.a);
  for (int y = iy0; y < iy1; ++y) blendSpan(y, ix0, ix1, rgb, a);
}

// The border lies inside the rectangle. The side strips stop short of the top and bottom ones, so
// a translucent colour is not blended twice in the corners.
void Pixels::frameRect(float x0, float y0, float x1, float y1, float t, const Color& c) {
  fillRect(x0, y0, x1, y0 + t, c);
  fillRect(x0, y1 - t, x1, y1, c);
  fillRect(x0, y0 + t, x0 + t, y1 - t, c);
  fillRect(x1 - t, y0 + t, x1, y1 - t, c);
}

void Pixels::fillCircle(float cx, float cy, float r, const Color& c) {
  // Written as !(r > 0) so that a NaN radius is refused too.
  if (!(r > 0) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  std::uint32_t rgb = pack(c) & 0x00ffffffu, a = to8(c.a);
  int y0 = clampi(static_cast<int>(std::floor(cy - r)), 0, height_);
  int y1 = clampi(static_cast<int>(std::ceil(cy + r)), 0, height_);
  // Wholly inside, left to right (the common case in a crowd): no clamping per row.
  const bool inside = cx - r >= 1.0f && cx + r <= static_cast<float>(width_) - 1.0f;
  // The half added to cx makes the plain integer cast below round as roundi does. That holds
  // because in the inside case the values are positive, where truncation equals floor.
  const float r2 = r * r, fx = cx + 0.5f;
  for (int y = y0; y < y1; ++y) {
    float dy = y + 0.5f - cy;
    float h = r2 - dy * dy;
    // The row range is rounded outwards, so its first or last row may have a centre that misses
    // the circle.
    if (h <= 0) continue;
    float w = std::sqrt(h);
    if (inside) blendSpan(y, static_cast<int>(fx - w), static_cast<int>(fx + w), rgb, a);
    else blendSpan(y, clampi(roundi(cx - w), 0, width_), clampi(roundi(cx + w), 0, width_), rgb, a);
  }
}

namespace {
// A stand-in for the angle of (x, y) from the x axis towards the y axis, in [0, 4): it
// grows with the angle, which is all a comparison needs, and costs no trigonometry.
float diamondAngle(float x, float y) {
  // One branch per quadrant: (1, 0) gives 0, (0, 1) gives 1, (-1, 0) gives 2 and (0, -1) gives 3.
  if (y >= 0) return x >= 0 ? y / (x + y) : 1 - x / (-x + y);
  return x < 0 ? 2 - y / (-x - y) : 3 + x / (x - y);
}
}  // namespace

void Pixels::ring(float cx, float cy, float r0, float r1, float fraction, const Color& c) {
  if (!(r1 > r0) || !(fraction > 0) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  fraction = std::min(fraction, 1.0f);
  std::uint32_t rgb = pack(c) & 0x00ffffffu, a = to8(c.a);
  int y0 = clampi(static_cast<int>(std::floor(cy - r1)), 0, height_);
  int y1 = clampi(static_cast<int>(std::ceil(cy + r1)), 0, height_);
  if (fraction >= 1.0f) {
    // Whole: per row, the outer span less the hole.
    for (int y = y0; y < y1; ++y) {
      float dy = y + 0.5f - cy;
      float ho = r1 * r1 - dy * dy;
      if (ho <= 0) continue;
      float wo = std::sqrt(ho), hi = r0 * r0 - dy * dy;
      int xa = clampi(roundi(cx - wo), 0, width_), xd = clampi(roundi(cx + wo), 0, width_);
      // The row passes above or below the hole, so one unbroken span does. With r0 = 3, r1 = 5 and
      // dy = 4, the outer half width is 3 and there is no hole.
      if (hi <= 0) {
        blendSpan(y, xa, xd, rgb, a);
        continue;
      }
      float wi = std::sqrt(hi);
      int xb = clampi(roundi(cx - wi), 0, width_), xc = clampi(roundi(cx + wi), 0, width_);
      blendSpan(y, xa, xb, rgb, a);
      blendSpan(y, xc, xd, rgb, a);
    }
    return;
  }
  // Clockwise from 12 o'clock in a picture whose y grows downwards: "up" is -y.
  const float L = fraction * 6.2831853f;
  // The end angle on the same scale as the pixel test below: a quarter gives about 1, a half about
  // 2.
  const float limit = diamondAngle(std::cos(L), std::sin(L));
  int xa = clampi(static_cast<int>(std::floor(cx - r1)), 0, width_);
  int xb = clampi(static_cast<int>(std::ceil(cx + r1)), 0, width_);
  for (int y = y0; y < y1; ++y) {
    float dy = y + 0.5f - cy;
    for (int x = xa; x < xb; ++x) {
      float dx = x + 0.5f - cx;
      float d2 = dx * dx + dy * dy;
      if (d2 < r0 * r0 || d2 >= r1 * r1) continue;
      // Passing (-dy, dx) makes up the starting axis and right the next one, hence clockwise. A
      // pixel straight to the right scores 1, the limit of a quarter ring.
      if (diamondAngle(-dy, dx) > limit) continue;
      blendSpan(y, x, x + 1, rgb, a);
    }
  }
}

void Pixels::line(float x0, float y0, float x1, float y1, float thickness, const Color& c) {
  float dx = x1 - x0, dy = y1 - y0;
  float len = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(len)) return;
  float r = std::max(0.5f, thickness * 0.5f);
  // Too short to have a direction, and dividing by its length would blow up; a square dot stands
  // for it.
  if (len < 1e-3f) {
    fillRect(x0 - r, y0 - r, x0 + r, y0 + r, c);
    return;
  }
  // A band `thickness` wide, its ends squared off half a thickness past the points.
  const float ux = dx / len * r, uy = dy / len * r;
  // (ux, uy) runs along the line and (-uy, ux) across it, both half a thickness long. From (0, 0)
  // to (10, 0) at thickness 2 the corners are (-1, 1), (11, 1), (11, -1) and (-1, -1).
  Vec2 pts[4] = {{x0 - ux - uy, y0 - uy + ux}, {x1 + ux - uy, y1 + uy + ux}, {x1 + ux + uy, y1 + uy - ux},
                 {x0 - ux + uy, y0 - uy - ux}};
  fillPolygon(pts, 4, c);
}

void Pixels::fillPolygon(const Vec2* pts, int n, const Color& c) {
  if (n < 3) return;
  float ymin = pts[0].y, ymax = pts[0].y, xmin = pts[0].x, xmax = pts[0].x;
  for (int i = 0; i < n; ++i) {
    // One corner that is not finite drops the whole polygon.
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return;
    ymin = std::min(ymin, pts[i].y);
    ymax = std::max(ymax, pts[i].y);
    xmin = std::min(xmin, pts[i].x);
    xmax = std::max(xmax, pts[i].x);
  }
  if (xmax < 0 || xmin > static_cast<float>(width_)) return;
  std::uint32_t rgb = pack(c) & 0x00ffffffu, a = to8(c.a);
  int y0 = clampi(static_cast<int>(std::floor(ymin)), 0, height_);
  int y1 = clampi(static_cast<int>(std::ceil(ymax)), 0, height_);
  // Each edge once: where it starts and ends down the picture, and its slope.
  struct Edge {
    float ya, yb, xa, dxdy;
  };
  // Room for 32 edges that are not level; a shape with more needs this table and `xs` enlarged
  // together.
  Edge edges[32];
  int m = 0;
  for (int i = 0, j = n - 1; i < n && m < 32; j = i++) {
    Vec2 p = pts[i], q = pts[j];
    // A level edge crosses no row centre line, and its slope would divide by zero.
    if (p.y == q.y) continue;
    if (p.y > q.y) std::swap(p, q);
    edges[m++] = {p.y, q.y, p.x, (q.x - p.x) / (q.y - p.y)};
  }
  float xs[32];
  for (int y = y0; y < y1; ++y) {
    const float sy = y + 0.5f;
    int k = 0;
    for (int i = 0; i < m; ++i)
      if (sy >= edges[i].ya && sy < edges[i].yb) xs[k++] = edges[i].xa + (sy - edges[i].ya) * edges[i].dxdy;
    // Few crossings a row (two for the convex shapes most figures are): insertion order.
    for (int i = 1; i < k; ++i)
      for (int j = i; j > 0 && xs[j - 1] > xs[j]; --j) std::swap(xs[j - 1], xs[j]);
    // Even-odd rule: the sorted crossings pair up, and the inside lies between the two of a pair.
    for (int i = 0; i + 1 < k; i += 2)
      blendSpan(y, clampi(roundi(xs[i]), 0, width_), clampi(roundi(xs[i + 1]), 0, width_), rgb, a);
  }
}

void Pixels::blendMask(int x, int y, int w, int h, const std::uint8_t* mask, const Color& c) {
  std::uint32_t rgb = pack(c) & 0x00ffffffu;
  std::uint32_t a = to8(c.a);
  int ya = std::max(0, y), yb = std::min(height_, y + h);
  int xa = std::max(0, x), xb = std::min(width_, x + w);
  for (int yy = ya; yy < yb; ++yy) {
    // Mask offsets count from the unclipped corner, so a mask hanging over the left or top edge
    // still lines up. It must hold w * h bytes.
    const std::uint8_t* m = mask + static_cast<std::size_t>(yy - y) * w;
    for (int xx = xa; xx < xb; ++xx) {
      std::uint32_t cov = m[xx - x];
      if (cov) blendSpan(yy, xx, xx + 1, rgb, cov * a / 255);
    }
  }
}

bool writePng(const std::filesystem::path& file, const Pixels& pic, std::string& err) {
  if (pic.width() <= 0 || pic.height() <= 0) {
    err = "empty picture";
    return false;
  }
  // The deleter closes the file on every return below.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) {
    err = "cannot write " + file.string();
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    err = "out of memory";
    return false;
  }
  // Built before setjmp, so a jump back there does not skip the vector's construction or
  // destruction.
  std::vector<png_bytep> rows(static_cast<std::size_t>(pic.height()));
  for (int y = 0; y < pic.height(); ++y)
    rows[y] = reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(pic.data() + static_cast<std::size_t>(y) * pic.width()));
  // libpng reports an error by jumping back here, where setjmp then returns non-zero.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    err = "libpng failed writing " + file.string();
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, pic.width(), pic.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushed by hand because the result of the closing fclose is not looked at; a full disk would
  // otherwise pass as success.
  if (std::fflush(f.get()) != 0) {
    err = "cannot write " + file.string();
    return false;
  }
  return true;
}

bool readPng(const std::filesystem::path& file, Pixels& pic, std::string& err) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    err = "cannot read " + file.string() + ": " + image.message;
    return false;
  }
  // Asking for RGBA has libpng convert palettes, greys and other depths while decoding.
  image.format = PNG_FORMAT_RGBA;
  // Checked before the buffer is allocated: at the limit it already takes 16384 * 16384 * 4 bytes,
  // 1 GiB.
  if (image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    err = file.string() + ": too large";
    return false;
  }
  pic.resize(static_cast<int>(image.width), static_cast<int>(image.height));
  // A stride of 0 means tightly packed rows, which is how Pixels stores them. `pic` has been
  // resized by now, so a failure here does not leave the caller's old picture in place.
  if (!png_image_finish_read(&image, nullptr, pic.data(), 0, nullptr)) {
    err = "cannot read " + file.string() + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace kalkan
