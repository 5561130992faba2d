#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace kalkan {

// An RGBA picture, 8 bits a channel, rows top to bottom; in memory each pixel is the
// bytes R, G, B, A (SDL's RGBA32). Drawing blends with the source alpha and clips to
// the picture; coordinates are pixels from the top-left corner.
class Pixels {
 public:
  Pixels() = default;
  Pixels(int width, int height) { resize(width, height); }
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* data() { return px_.data(); }
  const std::uint32_t* data() const { return px_.data(); }
  std::uint32_t at(int x, int y) const { return px_[static_cast<std::size_t>(y) * width_ + x]; }
  // The colour at a pixel as floats in [0, 1].
  Color colorAt(int x, int y) const;

  static std::uint32_t pack(const Color& c);

  void clear(const Color& c);
  void fillRect(float x0, float y0, float x1, float y1, const Color& c);
  void frameRect(float x0, float y0, float x1, float y1, float thickness, const Color& c);
  void fillCircle(float cx, float cy, float r, const Color& c);
  // A ring between radii r0 < r1, the part from 12 o'clock clockwise over `fraction`.
  void ring(float cx, float cy, float r0, float r1, float fraction, const Color& c);
  void line(float x0, float y0, float x1, float y1, float thickness, const Color& c);
  // A filled polygon (any simple one; even-odd rule), its corners in order.
  void fillPolygon(const Vec2* points, int n, const Color& c);
  // Blends a coverage mask (one byte a pixel, row by row) tinted with `c`.
  void blendMask(int x, int y, int w, int h, const std::uint8_t* mask, const Color& c);

 private:
  void blendSpan(int y, int x0, int x1, std::uint32_t rgb, std::uint32_t alpha) {
    if (alpha == 0 || x1 <= x0) return;
    std::uint32_t* row = px_.data() + static_cast<std::size_t>(y) * width_;
    if (alpha >= 255) {
      fillSpan(row + x0, x1 - x0, rgb | 0xff000000u);
      return;
    }
    mixSpan(row + x0, x1 - x0, rgb, alpha);
  }
  static void mixSpan(std::uint32_t* p, int n, std::uint32_t rgb, std::uint32_t alpha);
  // Four pixels a store: crowds of figures are mostly opaque spans.
  static void fillSpan(std::uint32_t* p, int n, std::uint32_t v) {
    typedef std::uint32_t Quad __attribute__((vector_size(16)));
    const Quad q = {v, v, v, v};
    int i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(p + i, &q, sizeof q);
    for (; i < n; ++i) p[i] = v;
  }
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> px_;
};

// Writes the picture as a PNG file (libpng). False with the reason in `err`.
bool writePng(const std::filesystem::path& file, const Pixels& picture, std::string& err);
// Reads a PNG file into the picture (any PNG libpng reads, made 8-bit RGBA). False with
// the reason in `err`.
bool readPng(const std::filesystem::path& file, Pixels& picture, std::string& err);

}  // namespace kalkan
