/*
 * Paints a running scene into a pixel buffer: the world seen from above, then the user interface
 * over it. drawWorld first walks the objects and sorts what it finds into marks, arrows, areas and
 * blocks, then paints those lists in a fixed order so that characters end up above the ground and
 * its zones. The hooks say which objects have health, are arrows or show progress, and the style
 * gives tags, colours and scale. drawUi paints each rectangle that layOutScreen reports, component
 * by component.
 */
#include "platform/render/ScenePicture.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace kalkan {

namespace {

const Color kGround{0.33f, 0.5f, 0.27f, 1};
const Color kGrid{0.3f, 0.45f, 0.24f, 1};
const Color kEmpty{0.1f, 0.12f, 0.16f, 1};
const Color kBlock{0.42f, 0.36f, 0.3f, 1};
const Color kWater{0.2f, 0.45f, 0.8f, 0.85f};
const Color kTrigger{0.95f, 0.85f, 0.3f, 0.22f};
const Color kTriggerEdge{0.95f, 0.85f, 0.3f, 0.9f};

Color mul(Color a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Scales the alpha the colour already has; it does not replace it.
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

}  // namespace

ScenePainter::ScenePainter(PictureHooks hooks, PictureStyle style)
    : hooks_(std::move(hooks)), style_(std::move(style)) {}

Color ScenePainter::pictureColor(const std::string& name) const {
  // White leaves the image's own colour unchanged when the two are multiplied.
  if (name.empty()) return {1, 1, 1, 1};
  auto it = style_.pictureColors.find(name);
  if (it != style_.pictureColors.end()) return it->second;
  // A name without a set colour gets one from a hash of its bytes, so the same name looks the same
  // in each run. Each channel is 0.3 plus a byte over 510, which keeps it between 0.3 and 0.8; a
  // byte of 102 gives 0.5.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return {0.3f + (h & 0xff) / 510.0f, 0.3f + (h >> 8 & 0xff) / 510.0f, 0.3f + (h >> 16 & 0xff) / 510.0f, 1};
}

void ScenePainter::draw(Engine& engine, Pixels& out) {
  if (out.width() <= 0 || out.height() <= 0) return;
  drawWorld(engine, out);
  drawUi(engine, out);
}

void ScenePainter::drawWorld(Engine& engine, Pixels& out) {
  const float W = static_cast<float>(out.width()), H = static_cast<float>(out.height());
  SceneObject* followed = nullptr;
  if (!style_.followTag.empty()) followed = engine.findWithTagFirst(style_.followTag);
  // An inactive followed object is dropped, so the view falls back to the main camera's position.
  if (followed && !followed->activeInHierarchy()) followed = nullptr;
  Vec3 c;
  if (followed) c = followed->position();
  else if (Camera* cam = Camera::main(engine)) c = cam->object().position();
  centre_ = {c.x, c.z};
  // Pixels per metre. A picture 600 high showing 30 metres gives 20; the lower bound of 1 keeps
  // the division away from zero.
  const float k = H / std::max(1.0f, style_.viewMetres);
  // World z grows up the picture while pixel y grows down, hence the minus. With W 800, H 600 and
  // k 20, a point 2 m right of and 2 m beyond the centre lands at (440, 260).
  auto toPx = [&](float x, float z) { return Vec2{W * 0.5f + (x - c.x) * k, H * 0.5f - (z - c.z) * k}; };

  struct Mark {
    Vec2 at;
    float r;
    Color color;
    Vec2 facing;
    std::optional<float> health;
  };
  std::vector<Mark> marks;
  std::vector<std::pair<Vec2, Vec2>> arrows;
  struct Area {
    Vec2 a, b;
    bool water;
    std::optional<float> progress;
  };
  std::vector<Area> areas, blocks;
  bool anyWorld = followed != nullptr;

  for (const auto& up : engine.objects()) {
    SceneObject* o = up.get();
    if (!o || !o->activeInHierarchy()) continue;
    // An object with health becomes a mark only: the continue below skips its arrow test and its
    // colliders.
    std::optional<float> health = hooks_.health ? hooks_.health(*o) : std::nullopt;
    if (health) {
      anyWorld = true;
      Vec3 p = o->position();
      Vec3 f = o->forward();
      float r = 0.45f;
      // A capsule of radius 0.4 gives 0.44 m, which is 8.8 pixels at k 20. The mark is never
      // smaller than 3 pixels in radius, so it can still be seen when zoomed out.
      if (auto* cap = o->getComponent<CapsuleCollider>()) r = std::max(0.2f, cap->radius * 1.1f);
      auto col = style_.markColors.find(o->tag());
      Mark m{toPx(p.x, p.z), std::max(3.0f, r * k), col != style_.markColors.end() ? col->second : style_.otherMark,
             {f.x, -f.z}, health};
      if (*health <= 0.0f) m.color = shade(m.color, 0.45f);
      marks.push_back(m);
      continue;
    }
    if (hooks_.isArrow && hooks_.isArrow(*o)) {
      Vec3 p = o->position(), f = o->forward();
      arrows.push_back({toPx(p.x - f.x * 0.4f, p.z - f.z * 0.4f), toPx(p.x + f.x * 0.4f, p.z + f.z * 0.4f)});
      continue;
    }
    for (Collider* col : o->getComponents<Collider>()) {
      if (!col->inWorld()) continue;
      // Set before the bounds are tested, so a collider with endless bounds still makes this a
      // world, though it is not drawn.
      anyWorld = true;
      Aabb b = col->bounds();
      if (!b.isFinite()) continue;
      // The largest z is the top edge in the picture, so p0 is the upper left corner and p1 the
      // lower right.
      Vec2 p0 = toPx(b.min.x, b.max.z), p1 = toPx(b.max.x, b.min.z);
      if (col->isTrigger) {
        bool water = o->name() == "Water" || o->layer() == layerIndex("Water");
        areas.push_back({p0, p1, water, hooks_.areaProgress ? hooks_.areaProgress(*o) : std::nullopt});
      } else if (!col->body()) {
        // Solid colliders that have a body are left out; only those without one are drawn as
        // blocks.
        blocks.push_back({p0, p1, false, std::nullopt});
      }
    }
  }

  // Arrows alone do not count as a world. The return leaves a plain background, and draw() still
  // paints the interface over it.
  if (!anyWorld) {
    out.clear(kEmpty);
    return;
  }
  out.clear(kGround);
  // A line every 5 m, fixed to the world, so movement shows.
  const float step = 5.0f * k;
  // Lines closer than 6 pixels, when k is under 1.2, are left out.
  if (step >= 6.0f) {
    // Finds the first grid line at or right of the left edge. fmod keeps the sign, so a negative
    // rest needs one more step: with W 800, k 20 and c.x 51, -620 leaves -20, and the line at 80
    // is world x 35.
    float x0 = std::fmod(W * 0.5f - c.x * k, step);
    for (float x = x0 < 0 ? x0 + step : x0; x < W; x += step) out.fillRect(x, 0, x + 1, H, kGrid);
    float y0 = std::fmod(H * 0.5f + c.z * k, step);
    for (float y = y0 < 0 ? y0 + step : y0; y < H; y += step) out.fillRect(0, y, W, y + 1, kGrid);
  }
  // Water goes down first, so blocks and trigger areas that overlap it are painted over it.
  for (const auto& a : areas)
    if (a.water) out.fillRect(a.a.x, a.a.y, a.b.x, a.b.y, kWater);
  for (const auto& b : blocks) {
    out.fillRect(b.a.x, b.a.y, b.b.x, b.b.y, kBlock);
    out.frameRect(b.a.x, b.a.y, b.b.x, b.b.y, 2, shade(kBlock, 0.6f));
  }
  for (const auto& a : areas) {
    if (a.water) continue;
    out.fillRect(a.a.x, a.a.y, a.b.x, a.b.y, kTrigger);
    out.frameRect(a.a.x, a.a.y, a.b.x, a.b.y, 2, kTriggerEdge);
    if (a.progress) {
      // The progress bar sits 4 pixels above the area and is 0.6 m high, but at least 4 pixels.
      float w = a.b.x - a.a.x, h = std::max(4.0f, 0.6f * k);
      float y = a.a.y - h - 4;
      out.fillRect(a.a.x, y, a.b.x, y + h, {0.1f, 0.1f, 0.1f, 0.8f});
      out.fillRect(a.a.x, y, a.a.x + w * clamp01(*a.progress), y + h, kTriggerEdge);
    }
  }
  for (const auto& m : marks) {
    // The margin of 4 covers the health ring, which reaches 3 pixels beyond the mark, so a mark is
    // skipped only once its ring is outside too.
    if (m.at.x < -m.r - 4 || m.at.y < -m.r - 4 || m.at.x > W + m.r + 4 || m.at.y > H + m.r + 4) continue;
    if (m.health && *m.health > 0) {
      float f = clamp01(*m.health);
      // Shifts from red toward green as health rises: half health gives (0.5, 0.65, 0.2), full
      // health (0, 0.95, 0.2).
      Color full{1.0f - f, 0.35f + 0.6f * f, 0.2f, 1};
      // The lost part of the ring shows dark; a whole ring needs one pass.
      if (f < 1.0f) out.ring(m.at.x, m.at.y, m.r + 1.0f, m.r + 3.0f, 1.0f, {0.1f, 0.1f, 0.1f, 1});
      out.ring(m.at.x, m.at.y, m.r + 1.0f, m.r + 3.0f, f, full);
    }
    out.fillCircle(m.at.x, m.at.y, m.r, m.color);
    // The facing: a white nose on the side the character looks to.
    if (m.health && *m.health > 0)
      out.fillCircle(m.at.x + m.facing.x * m.r * 0.7f, m.at.y + m.facing.y * m.r * 0.7f, std::max(1.5f, m.r * 0.38f),
                     {1, 1, 1, 1});
  }
  for (const auto& a : arrows) out.line(a.first.x, a.first.y, a.second.x, a.second.y, 2, {0.95f, 0.95f, 0.85f, 1});

}

void ScenePainter::drawUi(Engine& engine, Pixels& out) {
  const Screen& screen = engine.screen();
  // The layout works in the engine's screen size, which may differ from the picture's, so each
  // axis has its own factor.
  const float sx = out.width() / static_cast<float>(screen.width());
  const float sy = out.height() / static_cast<float>(screen.height());
  const float H = static_cast<float>(out.height());
  layOutScreen(engine, [&](const LaidOut& l) {
    SceneObject& o = *l.object;
    // Screen pixels (origin bottom-left) to picture pixels (origin top-left).
    float x0 = l.rect.x0 * sx, x1 = l.rect.x1 * sx, y0 = H - l.rect.y1 * sy, y1 = H - l.rect.y0 * sy;
    // Written as a negated test so that NaN edges are skipped along with empty rectangles.
    if (!(x1 > x0 && y1 > y0)) return;
    for (const auto& up : o.components()) {
      Component* comp = up.get();
      if (!comp->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp)) {
        Color col = mul(pictureColor(img->sprite().name), img->color());
        // The visible alpha replaces the one from the multiplication.
        col.a = img->visibleAlpha();
        auto* button = o.getComponent<Button>();
        // Halving and lifting each channel greys out a disabled button: white becomes 0.7 and
        // black 0.2.
        if (button && !button->interactable()) col = {col.r * 0.5f + 0.2f, col.g * 0.5f + 0.2f, col.b * 0.5f + 0.2f, col.a};
        // The fill grows from the left edge: an amount of 0.5 covers the left half, while a
        // button's frame below still surrounds the whole rectangle.
        out.fillRect(x0, y0, x0 + (x1 - x0) * img->fillAmount(), y1, col);
        if (button) out.frameRect(x0, y0, x1, y1, std::max(1.0f, (y1 - y0) * 0.05f), withAlpha(shade(col, 0.55f), 1));
        if (img->sprite().name == "Kilit") {
          // A padlock in the lower right corner, clear of the label: a shackle over a body.
          float s = std::min(x1 - x0, y1 - y0) * 0.09f, cx = x1 - s * 2.2f, cy = y1 - s * 2.0f;
          out.ring(cx, cy - s * 0.6f, s * 0.6f, s, 1.0f, {0.85f, 0.85f, 0.8f, col.a});
          out.fillRect(cx - s * 1.2f, cy - s * 0.5f, cx + s * 1.2f, cy + s * 1.2f, {0.85f, 0.85f, 0.8f, col.a});
        }
      } else if (auto* s = dynamic_cast<Slider*>(comp)) {
        // t is half the track's thickness: a slider 20 pixels high gets a track of 12 and a knob
        // of radius 9.
        float h = y1 - y0, mid = (y0 + y1) * 0.5f, t = std::max(2.0f, h * 0.3f);
        out.fillRect(x0, mid - t, x1, mid + t, {0.1f, 0.1f, 0.1f, 0.75f});
        float fx = x0 + (x1 - x0) * s->normalizedValue();
        out.fillRect(x0, mid - t, fx, mid + t, {0.95f, 0.75f, 0.25f, 1});
        out.fillCircle(fx, mid, h * 0.45f, {0.95f, 0.95f, 0.9f, 1});
      } else if (auto* t = dynamic_cast<Toggle*>(comp)) {
        float h = y1 - y0, b = std::min(h, x1 - x0) * 0.8f, bx = x0 + h * 0.1f, by = (y0 + y1 - b) * 0.5f;
        out.fillRect(bx, by, bx + b, by + b, {0.95f, 0.95f, 0.95f, 1});
        out.frameRect(bx, by, bx + b, by + b, std::max(1.0f, b * 0.08f), {0.2f, 0.2f, 0.2f, 1});
        if (t->isOn()) {
          // The tick is two strokes that share their lowest point, a short one down and a longer
          // one up to the right.
          out.line(bx + b * 0.2f, by + b * 0.55f, bx + b * 0.42f, by + b * 0.78f, b * 0.12f, {0.1f, 0.55f, 0.2f, 1});
          out.line(bx + b * 0.42f, by + b * 0.78f, bx + b * 0.82f, by + b * 0.22f, b * 0.12f, {0.1f, 0.55f, 0.2f, 1});
        }
      } else if (dynamic_cast<Dropdown*>(comp)) {
        float h = (y1 - y0) * 0.25f, cx = x1 - (y1 - y0) * 0.5f, cy = (y0 + y1) * 0.5f;
        // Builds a triangle pointing down from rows one pixel high, each narrower than the last.
        // For a 40 pixel box h is 10, so the rows go from 20 pixels wide to 2.
        for (float d = 0; d < h; d += 1.0f) out.fillRect(cx - (h - d), cy - h * 0.5f + d, cx + (h - d), cy - h * 0.5f + d + 1, {1, 1, 1, 0.9f});
      } else if (auto* txt = dynamic_cast<Text*>(comp)) {
        Color col = txt->color();
        col.a = txt->visibleAlpha();
        float size = textSize(y1 - y0, H);
        text_.drawCentred(out, x0, y0, x1, y1, txt->text(), size, col);
      }
    }
  });
}

}  // namespace kalkan
