/*
 * Turns a string into an 8-bit coverage mask and blends that mask, in a colour, onto a Pixels.
 * drawCentred settles a pixel size, shrinking it by measure's width, and takes the mask from line,
 * which calls render only when its cache misses. render splits text that may be right-to-left into
 * runs in visual order, draws each through SDL_ttf and sets them side by side. Fonts are opened
 * once per size and stay open until the destructor.
 */
#include "platform/render/TextPainter.h"

#include <SDL_ttf.h>
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/render/Pixels.h"

namespace kalkan {

namespace {

// Counts lines of all sizes together, not bytes.
constexpr std::size_t kCacheLimit = 4096;

// A yes may be wrong, as Thai also leads with 0xE0; that costs only a pass through bidiRuns.
// Continuation bytes are 0x80..0xBF, so none is taken for a lead byte.
bool maybeRightToLeft(const std::string& s) {
  // Hebrew, Arabic and their presentation forms start at U+0590; in UTF-8 their lead
  // bytes are 0xD6..0xDF (U+0590..U+07FF), 0xE0 (U+0800..) and 0xEF (U+F000..).
  for (unsigned char c : s)
    if (c >= 0xD6 && c <= 0xDF) return true;
    else if (c == 0xE0 || c == 0xEF) return true;
  return false;
}

struct Run {
  std::string utf8;
  bool rtl = false;
};

// Visual order runs of one paragraph.
std::vector<Run> bidiRuns(const std::string& text) {
  // A code point takes at least one UTF-8 byte, so the byte count bounds the length.
  std::vector<FriBidiChar> u(text.size() + 1);
  FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text.data(),
                                                 static_cast<FriBidiStrIndex>(text.size()), u.data());
  if (n <= 0) return {{text, false}};
  std::vector<FriBidiCharType> types(n);
  std::vector<FriBidiBracketType> brackets(n);
  std::vector<FriBidiLevel> levels(n);
  fribidi_get_bidi_types(u.data(), n, types.data());
  fribidi_get_bracket_types(u.data(), n, types.data(), brackets.data());
  // A neutral base lets the first strongly directional character decide the paragraph's direction.
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
    return {{text, false}};
  struct LRun {
    FriBidiStrIndex from, to;
    FriBidiLevel level;
  };
  std::vector<LRun> runs;
  // Neighbours of equal level form one run: levels 1 1 1 2 2 give {0,3} at level 1 and {3,5} at
  // level 2.
  for (FriBidiStrIndex i = 0; i < n;) {
    FriBidiStrIndex j = i;
    while (j < n && levels[j] == levels[i]) ++j;
    runs.push_back({i, j, levels[i]});
    i = j;
  }
  // Reverse every maximal sequence of runs at or above each level, highest first.
  FriBidiLevel top = 0, lowOdd = 255;
  for (const auto& r : runs) {
    top = std::max(top, r.level);
    if (r.level % 2) lowOdd = std::min(lowOdd, r.level);
  }
  // Only whole runs move; the characters inside keep logical order, since render gives SDL_ttf the
  // direction. Arabic A, digits, Arabic B at levels 1, 2, 1: level 2 reverses the digits' run
  // alone, level 1 all three, giving B, digits, A.
  for (int lv = top; lv >= static_cast<int>(lowOdd) && lv > 0; --lv)
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < lv) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= lv) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  std::vector<Run> out;
  for (const auto& r : runs) {
    // Four bytes is the longest UTF-8 form of a code point; the extra one holds the terminator
    // that std::string reads up to.
    std::vector<char> buf(static_cast<std::size_t>(r.to - r.from) * 4 + 1);
    fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, u.data() + r.from, r.to - r.from, buf.data());
    out.push_back({std::string(buf.data()), r.level % 2 == 1});
  }
  return out;
}

}  // namespace

std::filesystem::path TextPainter::defaultFont() {
  if (const char* env = std::getenv("KALKAN_FONT"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

TextPainter::TextPainter(std::filesystem::path font) : path_(std::move(font)) {
  if (TTF_Init() != 0) {
    problem_ = std::string("SDL_ttf: ") + TTF_GetError();
    return;
  }
  if (!std::filesystem::exists(path_)) {
    problem_ = "font not found: " + path_.string() + " (Debian's fonts-dejavu-core)";
    // Balances TTF_Init here, because the destructor does nothing unless ready_ is set.
    TTF_Quit();
    return;
  }
  ready_ = true;
}

TextPainter::~TextPainter() {
  if (!ready_) return;
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  TTF_Quit();
}

// A failed open is not remembered, so the next call for that size tries again. fonts_ owns the
// result.
TTF_Font* TextPainter::font(int size) {
  auto it = fonts_.find(size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path_.c_str(), size);
  if (!f) {
    problem_ = std::string("SDL_ttf: ") + TTF_GetError();
    return nullptr;
  }
  fonts_[size] = f;
  return f;
}

// Gives 0 on failure, which drawCentred takes as fitting.
int TextPainter::measure(const std::string& text, int size) {
  TTF_Font* f = font(size);
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

TextPainter::Line TextPainter::render(const std::string& text, int size) {
  Line out;
  TTF_Font* f = font(size);
  if (!f || text.empty()) return out;
  std::vector<Run> runs = maybeRightToLeft(text) ? bidiRuns(text) : std::vector<Run>{{text, false}};
  std::vector<SDL_Surface*> parts;
  for (const auto& r : runs) {
    // Direction is state of the shared font, so it is set for each run and put back after the
    // loop.
    TTF_SetFontDirection(f, r.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, r.rtl ? "Arab" : "Latn");
    // White, because only the alpha is kept: one cached mask then serves every colour.
    SDL_Surface* s = r.utf8.empty() ? nullptr : TTF_RenderUTF8_Blended(f, r.utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) continue;
    // Fixes the pixel layout, with alpha in the top byte, that the shift by 24 below relies on.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!conv) continue;
    parts.push_back(conv);
    out.width += conv->w;
    out.height = std::max(out.height, conv->h);
  }
  TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
  // Runs may differ in height; the zeros stay under the shorter ones.
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  int x = 0;
  for (SDL_Surface* s : parts) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
      // The pitch is in bytes and may exceed four times the width, so rows are stepped in bytes.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      for (int i = 0; i < s->w; ++i) out.coverage[static_cast<std::size_t>(y) * out.width + x + i] = row[i] >> 24;
    }
    SDL_UnlockSurface(s);
    x += s->w;
    SDL_FreeSurface(s);
  }
  return out;
}

// The reference holds until a later call clears the cache. The separator keeps size 1 with "23"
// apart from size 12 with "3".
const TextPainter::Line& TextPainter::line(const std::string& text, int size) {
  std::string key = std::to_string(size) + '\x1f' + text;
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  if (cache_.size() >= kCacheLimit) cache_.clear();  // counters that tick make new lines every second
  return cache_.emplace(std::move(key), render(text, size)).first->second;
}

void TextPainter::drawCentred(Pixels& out, float x0, float y0, float x1, float y1, const std::string& text,
                              float size, const Color& color) {
  // Written as a negation so that a NaN size is refused too.
  if (!ready_ || text.empty() || !(size >= 1) || color.a <= 0) return;
  int px = std::clamp(static_cast<int>(std::lround(size)), 6, 200);
  float room = (x1 - x0) * 0.94f;
  if (room > 0) {
    int w = measure(text, px);
    // Width grows roughly with size: 40 px text 200 wide in a room of 94 becomes 18 px, cut down
    // from 18.8. The floor of 6 wins even if the text still overflows.
    if (w > room) px = std::max(6, static_cast<int>(px * room / w));
  }
  const Line& l = line(text, px);
  if (l.width == 0) return;
  int x = static_cast<int>(std::lround((x0 + x1 - l.width) * 0.5f));
  int y = static_cast<int>(std::lround((y0 + y1 - l.height) * 0.5f));
  out.blendMask(x, y, l.width, l.height, l.coverage.data(), color);
}

}  // namespace kalkan
