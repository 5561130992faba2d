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

// Draws UTF-8 text with TrueType fonts (SDL2_ttf, shaped by HarfBuzz). FriBidi orders a
// line into runs of one direction each, so Arabic and Urdu read right to left with
// joined letters while the digits in them keep their order. Each run is drawn with the
// first font of the list that has its letters, else one fontconfig finds for them.
// Rendered lines are cached.
class TextPainter {
 public:
  // Found through fontconfig: Noto Sans, Noto Naskh Arabic, Noto Nastaliq Urdu (Debian's
  // fonts-noto-core), then DejaVu Sans (fonts-dejavu-core); $KALKAN_FONT, when set,
  // goes first.
  static std::vector<std::filesystem::path> defaultFonts();

  explicit TextPainter(std::vector<std::filesystem::path> fonts = defaultFonts());
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // False when no font could be opened (then nothing is drawn).
  bool ready() const { return ready_; }
  const std::string& problem() const { return problem_; }
  const std::vector<std::filesystem::path>& fonts() const { return paths_; }

  // The share of a box's width a centred line may fill.
  static constexpr float kRoom = 0.94f;
  // The text centred in the box (top-left x0, y0 to x1, y1, picture pixels), at `size`
  // pixels: on one line when it fits the box's width, else broken at spaces into lines
  // that fit, made smaller as far as needed for them to fit the box.
  void drawCentred(Pixels& out, float x0, float y0, float x1, float y1, const std::string& text, float size,
                   const Color& color);
  struct Fit {
    int px = 0;
    std::vector<std::string> lines;
    int width = 0;  // of the widest line
  };
  // How drawCentred lays the text out in a box `width` by `height` pixels.
  Fit fit(const std::string& text, float size, float width, float height);
  // The pixel distance between two lines of text `px` high.
  static int lineStep(int px) { return px + (px + 3) / 4; }

  struct Line {
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
  };
  // The rendered line at a whole pixel size (cached); empty for text no font can draw.
  const Line& line(const std::string& text, int size);

  // The characters of the text that no font has (each once, in order): what would draw
  // as a missing-glyph box. Controls, joiners and direction marks need none.
  std::vector<char32_t> missingGlyphs(const std::string& text);

 private:
  struct Face {
    std::filesystem::path path;
    std::map<int, TTF_Font*> sizes;
  };
  TTF_Font* font(std::size_t face, int size);
  // The face to draw `c` with, preferring `current`; -1 for none.
  int faceFor(char32_t c, int current, bool urdu);
  Line render(const std::string& text, int size);

  std::vector<std::filesystem::path> paths_;
  std::vector<Face> faces_;
  std::map<char32_t, int> chosen_;
  bool ready_ = false;
  std::string problem_;
  std::unordered_map<std::string, Line> cache_;
};

}  // namespace kalkan
