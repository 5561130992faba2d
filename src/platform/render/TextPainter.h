#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace kalkan {

class Pixels;

// Draws UTF-8 text with a TrueType font (SDL2_ttf, shaped by HarfBuzz). Right-to-left
// scripts are split into runs by the Unicode bidirectional algorithm (FriBidi), each
// shaped in its own direction, so Arabic and Urdu read right to left with joined letters
// while the digits in them keep their order. Rendered lines are cached.
class TextPainter {
 public:
  // The DejaVu Sans of Debian's fonts-dejavu-core, or $KALKAN_FONT when set.
  static std::filesystem::path defaultFont();

  explicit TextPainter(std::filesystem::path font = defaultFont());
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // False when the font could not be opened (then nothing is drawn).
  bool ready() const { return ready_; }
  const std::string& problem() const { return problem_; }

  // One line centred in the box (top-left x0, y0 to x1, y1, picture pixels), at `size`
  // pixels, made smaller when it would not fit the box's width.
  void drawCentred(Pixels& out, float x0, float y0, float x1, float y1, const std::string& text, float size,
                   const Color& color);

  struct Line {
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
  };
  // The rendered line at a whole pixel size (cached); empty for text the font cannot draw.
  const Line& line(const std::string& text, int size);

 private:
  TTF_Font* font(int size);
  Line render(const std::string& text, int size);
  int measure(const std::string& text, int size);

  std::filesystem::path path_;
  bool ready_ = false;
  std::string problem_;
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, Line> cache_;
};

}  // namespace kalkan
