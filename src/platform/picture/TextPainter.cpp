/*
 * Turns a UTF-8 string into a mask of one opacity byte per pixel and blends it, centred, into a
 * box of the picture. Text is first fitted to its box by rendering candidate sizes through a cache
 * of lines, so the lines chosen have normally been rendered by the time they are blended. A line
 * not in the cache is decoded, split into runs of one direction, split again where the font
 * changes, then rendered piece by piece and joined on one baseline. Fonts open on first use and
 * the list of faces can grow along the way, so even measuring text changes the painter's state.
 */
#include "platform/picture/TextPainter.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/picture/Pixels.h"

namespace kalkan {

namespace {

// Counts cached lines, not bytes. Reaching it empties the whole cache.
constexpr std::size_t kCacheLimit = 4096;
// Glyph look-ups are made at one size: whether a face has a character does not depend on it.
constexpr int kProbeSize = 16;

// A cheap test that lets plain left-to-right text skip FriBidi. One character in these ranges is
// enough to send the whole line through it.
bool maybeRightToLeft(const std::u32string& s) {
  for (char32_t c : s)
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFEFC)) return true;
  return false;
}

// Letters Urdu has and Arabic does not: a line with any is drawn in Nastaliq.
bool urduLetter(char32_t c) {
  switch (c) {
    case 0x0679: case 0x0688: case 0x0691: case 0x06BA: case 0x06BE: case 0x06C1: case 0x06C3: case 0x06D2:
    case 0x06D3:
      return true;
    default:
      return false;
  }
}

// Characters that draw nothing of their own: controls, joiners, direction marks.
bool needsNoGlyph(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

std::u32string toUtf32(const std::string& text) {
  // UTF-8 never decodes to more characters than it has bytes, so the byte count is a sufficient
  // size.
  std::vector<FriBidiChar> u(text.size() + 1);
  FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text.data(),
                                                 static_cast<FriBidiStrIndex>(text.size()), u.data());
  return std::u32string(u.begin(), u.begin() + std::max<FriBidiStrIndex>(0, n));
}

std::string toUtf8(const char32_t* s, std::size_t n) {
  std::vector<FriBidiChar> u(s, s + n);
  // A character takes at most four bytes in UTF-8, and one more holds the terminator that the
  // returned string is read up to.
  std::vector<char> buf(n * 4 + 1);
  fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, u.data(), static_cast<FriBidiStrIndex>(n), buf.data());
  return std::string(buf.data());
}

struct Run {
  // `to` is one past the last character, so a run holds `to - from` of them.
  std::size_t from, to;  // logical indices
  bool rtl = false;
};

// The line's runs in visual order, left to right, each in logical order: FriBidi finds
// the levels and reorders the line, the runs are the stretches of one level.
std::vector<Run> bidiRuns(const std::u32string& u) {
  const auto n = static_cast<FriBidiStrIndex>(u.size());
  std::vector<FriBidiChar> chars(u.begin(), u.end());
  std::vector<FriBidiCharType> types(n);
  std::vector<FriBidiBracketType> brackets(n);
  std::vector<FriBidiLevel> levels(n);
  std::vector<FriBidiStrIndex> map(n);
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  // Starting from neutral lets the first strongly directed character decide the line's base
  // direction. If FriBidi fails here or at the reordering, the line is treated as one
  // left-to-right run.
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
    return {{0, u.size(), false}};
  for (FriBidiStrIndex i = 0; i < n; ++i) map[i] = i;
  // Reordering may change the levels it is given (those of trailing spaces, for one), so the runs
  // are cut by this copy.
  std::vector<FriBidiLevel> logical = levels;
  if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, base, levels.data(), nullptr, map.data()))
    return {{0, u.size(), false}};
  std::vector<Run> runs;
  // `map` gives the logical index at each visual place. Two Latin letters followed by two Hebrew
  // ones have levels 0 0 1 1 and map 0 1 3 2, which gives the runs {0, 2, left to right} and {2,
  // 4, right to left}. Indices must also be neighbours, stepping down in a right-to-left run,
  // because a Run can only describe an unbroken stretch of the text.
  for (FriBidiStrIndex v = 0; v < n;) {
    const FriBidiStrIndex first = map[v];
    const FriBidiLevel lv = logical[first];
    const bool rtl = lv % 2 == 1;
    FriBidiStrIndex w = v + 1;
    while (w < n && logical[map[w]] == lv && map[w] == map[w - 1] + (rtl ? -1 : 1)) ++w;
    const auto a = static_cast<std::size_t>(std::min(map[v], map[w - 1]));
    const auto b = static_cast<std::size_t>(std::max(map[v], map[w - 1])) + 1;
    runs.push_back({a, b, rtl});
    v = w;
  }
  return runs;
}

// The file of the font fontconfig picks for the pattern, when `accept` takes the match:
// fontconfig always answers, with its nearest font if none fits.
template <class Accept>
std::filesystem::path bestFile(FcPattern* pat, Accept&& accept) {
  std::filesystem::path out;
  // Both substitutions have to come before the match: they apply the user's configuration and fill
  // in what the pattern leaves open.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
    // The string belongs to the match, so it is copied into `out` before the match is destroyed.
    // The pattern stays the caller's to destroy.
    FcChar8* file = nullptr;
    if (accept(m) && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<const char*>(file);
    FcPatternDestroy(m);
  }
  return out;
}

std::filesystem::path matchFamily(const char* family) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pat) return {};
  FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
  // Only the family asked for counts.
  std::filesystem::path out = bestFile(pat, [&](FcPattern* m) {
    // If the family is not installed, the match carries another family's name, the comparison
    // fails and the path comes back empty.
    FcChar8* fam = nullptr;
    return FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
           std::strcmp(reinterpret_cast<const char*>(fam), family) == 0;
  });
  FcPatternDestroy(pat);
  return out;
}

std::filesystem::path matchCharacter(char32_t c) {
  FcPattern* pat = FcPatternCreate();
  FcCharSet* cs = FcCharSetCreate();
  // The character set steers the match but does not bind it, hence the second look at the matched
  // font's own set below. The pattern holds its own reference to the set, so both are released at
  // the end.
  FcCharSetAddChar(cs, c);
  FcPatternAddCharSet(pat, FC_CHARSET, cs);
  FcPatternAddString(pat, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  std::filesystem::path out = bestFile(pat, [&](FcPattern* m) {
    FcCharSet* has = nullptr;
    return FcPatternGetCharSet(m, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, c);
  });
  FcCharSetDestroy(cs);
  FcPatternDestroy(pat);
  return out;
}

}  // namespace

// The order is the order of preference, as faceFor takes the first face that has a character. A
// font named in KALKAN_FONT therefore comes before the families.
std::vector<std::filesystem::path> TextPainter::defaultFonts() {
  std::vector<std::filesystem::path> out;
  if (const char* env = std::getenv("KALKAN_FONT"); env && *env) out.emplace_back(env);
  if (FcInit())
    for (const char* family : {"Noto Sans", "Noto Naskh Arabic", "Noto Nastaliq Urdu", "DejaVu Sans"})
      if (auto p = matchFamily(family); !p.empty()) out.push_back(p);
  // Without fontconfig's answer, the file Debian puts DejaVu in.
  if (out.empty()) out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return out;
}

// Only files that exist become faces, and none is opened yet. On failure `ready_` stays false and
// `problem_` says why; where TTF_Init had succeeded it is undone here, because the destructor then
// does nothing.
TextPainter::TextPainter(std::vector<std::filesystem::path> fonts) : paths_(std::move(fonts)) {
  if (TTF_Init() != 0) {
    problem_ = std::string("SDL_ttf: ") + TTF_GetError();
    return;
  }
  for (const auto& p : paths_)
    if (std::filesystem::exists(p)) faces_.push_back({p, {}});
  if (faces_.empty()) {
    problem_ = "no font found (Debian's fonts-noto-core and fonts-dejavu-core)";
    TTF_Quit();
    return;
  }
  ready_ = true;
}

// Fonts must be closed before SDL_ttf shuts down.
TextPainter::~TextPainter() {
  if (!ready_) return;
  for (auto& face : faces_)
    for (auto& [size, f] : face.sizes) TTF_CloseFont(f);
  TTF_Quit();
}

// Opens each face once per size and keeps it until the destructor. A failed open is stored as null
// too, so it is not tried again, and callers must test the result.
TTF_Font* TextPainter::font(std::size_t face, int size) {
  auto& sizes = faces_[face].sizes;
  auto it = sizes.find(size);
  if (it != sizes.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(faces_[face].path.c_str(), size);
  if (!f) problem_ = std::string("SDL_ttf: ") + TTF_GetError();
  sizes[size] = f;
  return f;
}

// Returns an index into `faces_`, or -1 if no font has the character. The current face is tried
// first, which keeps neighbouring letters in one piece; then a Nastaliq face for Urdu, then the
// list in order. Indices stay good because faces are only ever added at the end.
int TextPainter::faceFor(char32_t c, int current, bool urdu) {
  auto has = [&](std::size_t i) {
    TTF_Font* f = font(i, kProbeSize);
    return f && TTF_GlyphIsProvided32(f, c);
  };
  if (current >= 0 && has(static_cast<std::size_t>(current))) return current;
  if (urdu)
    for (std::size_t i = 0; i < faces_.size(); ++i)
      if (faces_[i].path.filename().string().find("Nastaliq") != std::string::npos && has(i))
        return static_cast<int>(i);
  for (std::size_t i = 0; i < faces_.size(); ++i)
    if (has(i)) return static_cast<int>(i);
  // None of the list: ask fontconfig once for a font that has it.
  auto it = chosen_.find(c);
  if (it != chosen_.end()) return it->second;
  int found = -1;
  if (auto p = matchCharacter(c); !p.empty()) {
    for (std::size_t i = 0; i < faces_.size() && found < 0; ++i)
      if (faces_[i].path == p) found = static_cast<int>(i);
    if (found < 0) {
      // The new face joins the end of the list, so later characters can find it without asking
      // fontconfig, but only after the preferred fonts.
      faces_.push_back({p, {}});
      found = has(faces_.size() - 1) ? static_cast<int>(faces_.size() - 1) : -1;
    }
  }
  // A failure is remembered as well; otherwise a character no font has would repeat the slow
  // search at each use.
  chosen_[c] = found;
  return found;
}

// Lists each missing character once, in order of first appearance. Passing no current face and no
// Urdu preference asks whether any face at all will do. The list is also empty when the painter is
// not ready.
std::vector<char32_t> TextPainter::missingGlyphs(const std::string& text) {
  std::vector<char32_t> out;
  if (!ready_) return out;
  for (char32_t c : toUtf32(text))
    if (!needsNoGlyph(c) && faceFor(c, -1, false) < 0 && std::find(out.begin(), out.end(), c) == out.end())
      out.push_back(c);
  return out;
}

TextPainter::Line TextPainter::render(const std::string& text, int size) {
  Line out;
  if (text.empty()) return out;
  const std::u32string u = toUtf32(text);
  const bool urdu = std::any_of(u.begin(), u.end(), urduLetter);
  std::vector<Run> runs = maybeRightToLeft(u) ? bidiRuns(u) : std::vector<Run>{{0, u.size(), false}};
  struct Part {
    SDL_Surface* s;
    int ascent;
  };
  std::vector<Part> parts;
  // The largest ascent of all the parts, which becomes the shared baseline's distance from the top
  // of the mask.
  int ascent = 0;
  for (const auto& r : runs) {
    // The run split where the face changes, in logical order; right to left, they draw reversed.
    std::vector<Part> segs;
    for (std::size_t i = r.from; i < r.to;) {
      int face = faceFor(u[i], -1, urdu);
      // Characters without a glyph stay with the piece before them whatever the face, so a joiner
      // inside a word does not cut it and break the shaping of its letters.
      std::size_t j = i + 1;
      while (j < r.to && (needsNoGlyph(u[j]) || faceFor(u[j], face, urdu) == face)) ++j;
      TTF_Font* f = face >= 0 ? font(static_cast<std::size_t>(face), size) : nullptr;
      if (!f) face = 0, f = font(0, size);  // drawn as boxes, which the glyph test catches
      if (f) {
        // The font object is shared through the cache, so the direction is set for this piece and
        // put back after rendering.
        TTF_SetFontDirection(f, r.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, r.rtl ? "Arab" : "Latn");
        std::string piece = toUtf8(u.data() + i, j - i);
        SDL_Surface* s = piece.empty() ? nullptr : TTF_RenderUTF8_Blended(f, piece.c_str(), SDL_Color{255, 255, 255, 255});
        TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
        if (s) {
          // In this format the alpha is the top byte of each 32-bit pixel, which is what the copy
          // below takes as coverage.
          SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
          SDL_FreeSurface(s);
          if (conv) {
            segs.push_back({conv, TTF_FontAscent(f)});
            ascent = std::max(ascent, TTF_FontAscent(f));
          }
        }
      }
      i = j;
    }
    if (r.rtl) std::reverse(segs.begin(), segs.end());
    parts.insert(parts.end(), segs.begin(), segs.end());
  }
  for (const Part& p : parts) {
    out.width += p.s->w;
    // Each part is lowered until its baseline meets the common one. With ascents 20 and 15 and
    // heights 26 and 19, the second starts 5 rows down and ends at row 24, so the line is 26 high.
    out.height = std::max(out.height, ascent - p.ascent + p.s->h);
  }
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  int x = 0;
  for (const Part& p : parts) {
    SDL_Surface* s = p.s;
    const int dy = ascent - p.ascent;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
      // The pitch is in bytes and may include padding, so rows are stepped in bytes before the
      // cast.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      std::uint8_t* dst = out.coverage.data() + static_cast<std::size_t>(y + dy) * out.width + x;
      for (int i = 0; i < s->w; ++i) dst[i] = static_cast<std::uint8_t>(row[i] >> 24);
    }
    SDL_UnlockSurface(s);
    x += s->w;
    SDL_FreeSurface(s);
  }
  return out;
}

// The reference holds until a later call empties the cache, so use it before asking for another
// line.
const TextPainter::Line& TextPainter::line(const std::string& text, int size) {
  static const Line none;
  if (!ready_) return none;
  // The separator keeps size and text apart: without it, size 1 with "23" and size 12 with "3"
  // would share a key.
  std::string key = std::to_string(size) + '\x1f' + text;
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  if (cache_.size() >= kCacheLimit) cache_.clear();  // counters that tick make new lines every second
  return cache_.emplace(std::move(key), render(text, size)).first->second;
}

TextPainter::Fit TextPainter::fit(const std::string& text, float size, float width, float height) {
  Fit f;
  const int start = std::clamp(static_cast<int>(std::lround(size)), 6, 200);
  const float room = width * kRoom;
  // One line when it fits at the size asked; broken into lines only when that keeps the
  // letters larger than one line shrunk to the width would.
  const int single = line(text, start).width;
  int onePx = start;
  if (room > 0 && single > room) onePx = std::max(6, static_cast<int>(start * room / single));
  f.px = onePx;
  f.lines = {text};
  f.width = line(text, onePx).width;
  // Breaking is pointless if the line already fits, and impossible without a space or any room.
  if (onePx == start || text.find(' ') == std::string::npos || room <= 0) return f;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  // Goes from large to small, so the first size that passes is the largest. Words fill each line
  // greedily.
  for (int px = start; px > onePx; --px) {
    std::vector<std::string> lines;
    std::string cur;
    int widest = 0;
    bool fits = true;
    for (const auto& w : words) {
      std::string next = cur.empty() ? w : cur + " " + w;
      // A word too wide for the room still gets a line of its own; the check of widths below then
      // rejects this size.
      if (line(next, px).width <= room || cur.empty()) {
        cur = next;
        continue;
      }
      lines.push_back(cur);
      cur = w;
    }
    lines.push_back(cur);
    for (const auto& l : lines) {
      int w = line(l, px).width;
      widest = std::max(widest, w);
      fits = fits && w <= room;
    }
    // The height counts one step between neighbouring lines plus one letter size, so three lines
    // need two steps plus `px`. A single line is already covered by `onePx`.
    if (fits && lines.size() > 1 && static_cast<float>(lineStep(px) * (static_cast<int>(lines.size()) - 1) + px) <= height) {
      f.px = px;
      f.lines = std::move(lines);
      f.width = widest;
      return f;
    }
  }
  return f;
}

void TextPainter::drawCentred(Pixels& out, float x0, float y0, float x1, float y1, const std::string& text,
                              float size, const Color& color) {
  // Written as a negation so that a size that is not a number is turned away too.
  if (!ready_ || text.empty() || !(size >= 1) || color.a <= 0) return;
  const Fit f = fit(text, size, x1 - x0, y1 - y0);
  const int n = static_cast<int>(f.lines.size());
  const float top = (y0 + y1) * 0.5f - static_cast<float>(lineStep(f.px) * (n - 1)) * 0.5f;
  for (int i = 0; i < n; ++i) {
    const Line& l = line(f.lines[static_cast<std::size_t>(i)], f.px);
    if (l.width == 0) continue;
    const float cy = top + static_cast<float>(i * lineStep(f.px));
    int x = static_cast<int>(std::lround((x0 + x1 - l.width) * 0.5f));
    int y = static_cast<int>(std::lround(cy - l.height * 0.5f));
    out.blendMask(x, y, l.width, l.height, l.coverage.data(), color);
  }
}

}  // namespace kalkan
