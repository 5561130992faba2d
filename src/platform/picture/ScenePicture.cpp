/*
 * Paints a running scene as a flat picture seen from above, with the screen's interface on top.
 * draw() runs drawWorld, then drawUi, then a banner if one is set, each painting over the last.
 * drawWorld first walks the scene's objects and sorts what it finds into lists of figures, arrows,
 * areas, blocks and damage numbers, then paints those lists from the ground up. What an object
 * means in the game comes from the optional hooks; without them, tags, names, layers and colliders
 * decide. drawUi turns laid-out rectangles into picture pixels and draws each enabled component it
 * knows by its type, and images also by sprite name.
 */
#include "platform/picture/ScenePicture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input/VirtualJoystick.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/scene/Screen.h"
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
// Darkens or lightens the colour and leaves alpha alone.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Multiplies the alpha rather than replacing it, so a factor of 1 changes nothing and fades can be
// stacked.
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

}  // namespace

ScenePainter::ScenePainter(PictureHooks hooks, PictureStyle style)
    : hooks_(std::move(hooks)), style_(std::move(style)) {}

// White for an unnamed picture leaves the image's own tint unchanged when the two are multiplied.
// A name without an entry in the style gets a colour from a hash of its letters, the same one on
// each run.
Color ScenePainter::pictureColor(const std::string& name) const {
  if (name.empty()) return {1, 1, 1, 1};
  auto it = style_.pictureColors.find(name);
  if (it != style_.pictureColors.end()) return it->second;
  std::uint32_t h = 2166136261u;
  // FNV-1a over the bytes. Reading them as unsigned char keeps bytes above 127 from being
  // sign-extended, which would change the hash between platforms.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  // Each channel takes one byte of the hash and lands between 0.3 and 0.3 + 255 / 510 = 0.8, so
  // the colour is neither near black nor near white.
  return {0.3f + (h & 0xff) / 510.0f, 0.3f + (h >> 8 & 0xff) / 510.0f, 0.3f + (h >> 16 & 0xff) / 510.0f, 1};
}

void ScenePainter::draw(Engine& engine, Pixels& out) {
  if (out.width() <= 0 || out.height() <= 0) return;
  drawWorld(engine, out);
  drawUi(engine, out);
  if (!banner_.empty()) {
    const float W = static_cast<float>(out.width()), H = static_cast<float>(out.height());
    // Dims the world and the interface alike, so the banner stands out.
    out.fillRect(0, 0, W, H, {0, 0, 0, 0.35f});
    // The height is 9% of the picture but at least 24 pixels, and the width at most six heights.
    // At 800 by 600 that is 54 high and min(480, 324) = 324 wide.
    const float h = std::max(24.0f, H * 0.09f), w = std::min(W * 0.6f, h * 6.0f);
    drawBanner(out, (W - w) * 0.5f, (H - h) * 0.5f, (W + w) * 0.5f, (H + h) * 0.5f, 1.0f);
    text_.drawCentred(out, (W - w) * 0.5f, (H - h) * 0.5f, (W + w) * 0.5f, (H + h) * 0.5f, banner_, h * 0.55f,
                      {1, 0.95f, 0.85f, 1});
  }
}

namespace {

// Picture-space helpers for figures: `f` is the facing (unit, picture axes), `r` the
// figure's radius in pixels. along(a, b) is a point a radii forward and b to the right.
struct Pose {
  Vec2 at, f;
  float r;
  // In picture axes, where y grows downwards, the right of a facing (x, y) is (-y, x). Facing up,
  // (0, -1), along(0, 1) lands one radius to the right of `at`.
  Vec2 along(float a, float b) const { return {at.x + (f.x * a - f.y * b) * r, at.y + (f.y * a + f.x * b) * r}; }
};

// `length` and `width` are whole diameters measured in radii of the figure, hence the halving.
// Fourteen corners stay well within the edge table of fillPolygon.
void ellipse(Pixels& out, const Pose& p, float a, float length, float width, const Color& c) {
  // An ellipse centred `a` radii forward, its long axis along the facing.
  Vec2 pts[14];
  for (int i = 0; i < 14; ++i) {
    float t = static_cast<float>(i) * 6.2831853f / 14.0f;
    pts[i] = p.along(a + std::cos(t) * length * 0.5f, std::sin(t) * width * 0.5f);
  }
  out.fillPolygon(pts, 14, c);
}

void triangle(Pixels& out, Vec2 a, Vec2 b, Vec2 c, const Color& col) {
  Vec2 pts[3] = {a, b, c};
  out.fillPolygon(pts, 3, col);
}

// A sweep in front of the figure, from radius r0 to r1 (pixels) over `half` radians each
// side of the facing.
void sweep(Pixels& out, Vec2 at, Vec2 f, float r0, float r1, float half, const Color& c) {
  constexpr int kSteps = 8;
  // One closed outline: the outer arc fills the array from the front while the inner arc fills it
  // from the back. Step 0 writes slots 0 and 17 and step 8 writes slots 8 and 9, so the outline
  // turns back at the far end without crossing itself.
  Vec2 pts[2 * (kSteps + 1)];
  const float base = std::atan2(f.y, f.x);
  for (int i = 0; i <= kSteps; ++i) {
    float t = base - half + 2 * half * static_cast<float>(i) / kSteps;
    pts[i] = {at.x + std::cos(t) * r1, at.y + std::sin(t) * r1};
    pts[2 * kSteps + 1 - i] = {at.x + std::cos(t) * r0, at.y + std::sin(t) * r0};
  }
  out.fillPolygon(pts, 2 * (kSteps + 1), c);
}

const Color kSteel{0.82f, 0.84f, 0.88f, 1};
const Color kWood{0.45f, 0.3f, 0.16f, 1};
const Color kSkin{0.93f, 0.76f, 0.6f, 1};
const Color kRoad{0.72f, 0.62f, 0.44f, 1};
const Color kZoneFill{0.95f, 0.85f, 0.3f, 0.25f};
constexpr int kCrowd = 300;

}  // namespace

// Works in two stages. The loop over the objects only collects, because the painting order depends
// on kind and state and not on the order of the objects. The later loops paint ground, water,
// blocks, trigger areas, figures, arrows, flyers and numbers, so moving one of them changes what
// covers what.
void ScenePainter::drawWorld(Engine& engine, Pixels& out) {
  const float W = static_cast<float>(out.width()), H = static_cast<float>(out.height());
  const double now = engine.clock().time();
  SceneObject* followed = nullptr;
  if (!style_.followTag.empty()) followed = engine.findWithTagFirst(style_.followTag);
  // An inactive target counts as none, and the view falls back to the main camera.
  if (followed && !followed->active()) followed = nullptr;
  Vec3 c;
  if (followed) c = followed->position();
  else if (Camera* cam = Camera::main(engine)) c = cam->object().position();
  // The view's centre as world x and z, kept in a member beyond this call.
  centre_ = {c.x, c.z};
  // Pixels per metre, from the picture's height alone, so a wider picture shows more world to the
  // sides. 600 pixels over 30 metres gives 20. The floor of 1 guards against dividing by zero.
  const float k = H / std::max(1.0f, style_.viewMetres);
  // World z grows up the picture while y grows down, hence the minus. At 800 by 600 and 20 pixels
  // a metre, a point 5 m along both x and z from the centre lands at (500, 200).
  auto toPx = [&](float x, float z) { return Vec2{W * 0.5f + (x - c.x) * k, H * 0.5f - (z - c.z) * k}; };

  struct Thing {
    // A copy of the figure, so that a missing colour can be filled in without touching what the
    // hook returned.
    Figure fig;
    Pose pose;
    float alpha = 1;
    float flash = 0;  // 1 just hit, fading
  };
  std::vector<Thing> things;
  struct Popup {
    Vec2 at;  // world x, z
    int amount;
    float age;  // seconds
    bool hero;
  };
  std::vector<Popup> popups;
  std::vector<std::pair<Vec2, Vec2>> arrows;
  struct Area {
    // `a` is the top left corner and `b` the bottom right, in picture pixels.
    Vec2 a, b;
    // The blocks list shares this struct and reads `water` as "cart".
    bool water, zone, door;
    std::optional<float> progress;
  };
  std::vector<Area> areas, blocks;
  // Becomes true once anything belonging to a world is found; a scene of menus alone leaves it
  // false and gets the plain backdrop.
  bool anyWorld = followed != nullptr;

  for (const auto& up : engine.objects()) {
    SceneObject* o = up.get();
    if (!o || !o->active()) continue;
    // Asked first; the health and arrow hooks below are consulted only when this one gives no
    // figure.
    std::optional<Figure> fig = hooks_.figure ? hooks_.figure(*o) : std::nullopt;
    if (!fig) {
      if (std::optional<float> health = hooks_.health ? hooks_.health(*o) : std::nullopt) {
        fig = Figure{};
        fig->health = health;
        fig->kind = o->tag() == "Player" ? Figure::Kind::Hero : Figure::Kind::Soldier;
      } else if (hooks_.isArrow && hooks_.isArrow(*o)) {
        fig = Figure{};
        fig->kind = Figure::Kind::Arrow;
      }
    }
    // Doors and carts are drawn as rectangles among the blocks and not as figures. `flat` implies
    // that `fig` holds a value, which the dereferences further down rely on.
    const bool flat = fig && (fig->kind == Figure::Kind::Door || fig->kind == Figure::Kind::Cart);
    if (fig && !flat) {
      anyWorld = true;
      Vec3 p = o->position(), f = o->forward();
      float len = std::sqrt(f.x * f.x + f.z * f.z);
      // The facing flattened to the ground, with z negated for the picture. One that points almost
      // straight up or down has no direction there and is drawn facing up the picture.
      Vec2 face = len > 1e-4f ? Vec2{f.x / len, -f.z / len} : Vec2{0, -1};
      float r = fig->radius;
      // Marks from the health hook alone take their capsule's width.
      if (!hooks_.figure)
        if (auto* cap = o->component<CapsuleShape>()) r = std::max(0.2f, cap->radius * 1.1f);
      // True for people as well as animals: these are the kinds enlarged by the style's figure
      // scale, while missiles, catapults and torches keep their own size.
      const bool beast = fig->kind != Figure::Kind::Arrow && fig->kind != Figure::Kind::Bolt &&
                         fig->kind != Figure::Kind::Catapult && fig->kind != Figure::Kind::Torch;
      Thing t{*fig, {toPx(p.x, p.z), face, std::max(3.0f, r * k * (beast ? style_.figureScale : 1.0f))}};
      // Settles the colour now, by tag or else the common mark, because drawThing dereferences it
      // without a check.
      if (!t.fig.color) {
        auto col = style_.markColors.find(o->tag());
        t.fig.color = col != style_.markColors.end() ? col->second : style_.otherMark;
      }
      // A fallen figure fades over time but stops at 0.3, about 1.05 s after the fall, so the body
      // stays visible. A time below -1e8 counts as no fall recorded.
      if (fig->fellAt > -1e8 && fig->health && *fig->health <= 0)
        t.alpha = std::max(0.3f, 1.0f - static_cast<float>(now - fig->fellAt) / 1.5f);
      // Full at the moment of the hit and gone after a quarter of a second; 0.1 s after the hit it
      // is 0.6.
      t.flash = std::max(0.0f, 1.0f - static_cast<float>(now - fig->hitAt) / 0.25f);
      if (fig->hitAt > -1e8 && now - fig->hitAt < 0.8 && now >= fig->hitAt && fig->hitAmount > 0)
        popups.push_back({{p.x, p.z}, static_cast<int>(std::lround(fig->hitAmount)), static_cast<float>(now - fig->hitAt),
                          fig->kind == Figure::Kind::Hero});
      if (fig->kind == Figure::Kind::Arrow) {
        // The shaft runs 0.45 forward lengths to each side of the position. The forward vector is
        // not renormalised on the ground, so an arrow in steep flight looks shorter.
        arrows.push_back({toPx(p.x - f.x * 0.45f, p.z - f.z * 0.45f), toPx(p.x + f.x * 0.45f, p.z + f.z * 0.45f)});
        continue;
      }
      things.push_back(t);
      continue;
    }
    // A door or cart that states its extent is drawn from that, squared to the world axes, and its
    // colliders are skipped. One without an extent falls through to them.
    if (flat && fig->extent.x > 0 && fig->extent.y > 0) {
      anyWorld = true;
      Vec3 p = o->position();
      blocks.push_back({toPx(p.x - fig->extent.x * 0.5f, p.z + fig->extent.y * 0.5f),
                        toPx(p.x + fig->extent.x * 0.5f, p.z - fig->extent.y * 0.5f), fig->kind == Figure::Kind::Cart,
                        false, fig->kind == Figure::Kind::Door, std::nullopt});
      continue;
    }
    for (Collider* col : o->components<Collider>()) {
      if (!col->inWorld()) continue;
      // Set before the finite check, so an unbounded collider still counts as a world although it
      // cannot be drawn as a rectangle.
      anyWorld = true;
      Aabb b = col->bounds();
      if (!b.isFinite()) continue;
      // The picture's top left corner is the smallest x with the largest z, since z points up the
      // picture.
      Vec2 p0 = toPx(b.min.x, b.max.z), p1 = toPx(b.max.x, b.min.z);
      if (col->isTrigger) {
        bool water = o->name() == "Water" || o->layer() == layerIndex("Water");
        bool zone = hooks_.isZone && hooks_.isZone(*o);
        areas.push_back({p0, p1, water, zone, false, hooks_.areaProgress ? hooks_.areaProgress(*o) : std::nullopt});
      } else if (!col->body() || flat) {
        // Solid colliders reach this point when they have no body, or belong to a door or cart;
        // other objects with a body are not drawn as blocks.
        blocks.push_back({p0, p1, false, false, flat && fig->kind == Figure::Kind::Door, std::nullopt});
        if (flat && fig->kind == Figure::Kind::Cart) blocks.back().water = true;  // drawn as a cart
      }
    }
  }

  if (!anyWorld) {
    out.clear(kEmpty);
    return;
  }
  out.clear(kGround);
  // A line every 5 m, fixed to the world, so movement shows.
  const float step = 5.0f * k;
  // Grid lines closer than 6 pixels would merge into a tint, so below 1.2 pixels a metre there is
  // no grid.
  if (step >= 6.0f) {
    // World x = 0 falls at W / 2 - c.x * k, and the remainder gives the first line in view. With W
    // = 800, c.x = 3 and 20 pixels a metre, that is 340 mod 100 = 40. fmod keeps the sign of its
    // input, so a negative remainder is moved up one step.
    float x0 = std::fmod(W * 0.5f - c.x * k, step);
    for (float x = x0 < 0 ? x0 + step : x0; x < W; x += step) out.fillRect(x, 0, x + 1, H, kGrid);
    float y0 = std::fmod(H * 0.5f + c.z * k, step);
    for (float y = y0 < 0 ? y0 + step : y0; y < H; y += step) out.fillRect(0, y, W, y + 1, kGrid);
  }
  if (hooks_.road) {
    std::vector<Vec2> road = hooks_.road(engine);
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
      // The road's points are world x and z held in a Vec2, so their `y` is passed as z.
      Vec2 a = toPx(road[i].x, road[i].y), b = toPx(road[i + 1].x, road[i + 1].y);
      out.line(a.x, a.y, b.x, b.y, 3.0f * k, kRoad);
    }
    // Discs as wide as the road round off its ends and close the wedge left on the outside of each
    // bend.
    for (const Vec2& q : road) {
      Vec2 a = toPx(q.x, q.y);
      out.fillCircle(a.x, a.y, 1.5f * k, kRoad);
    }
  }
  // Water goes down before the blocks, so that whatever stands in it covers it. The other areas
  // wait until after the blocks.
  for (const auto& a : areas) {
    if (!a.water) continue;
    out.fillRect(a.a.x, a.a.y, a.b.x, a.b.y, kWater);
    // Ripples: short light strokes on a staggered grid.
    const float g = std::max(8.0f, 1.6f * k);
    int row = 0;
    // Odd rows start half a step further in. At 20 pixels a metre the step is 32, the strokes are
    // 12.8 long and start 8 or 24 pixels from the left; one that would cross the right edge is
    // left out.
    for (float y = a.a.y + g * 0.5f; y < a.b.y; y += g, ++row)
      for (float x = a.a.x + g * (row % 2 ? 0.75f : 0.25f); x + g * 0.4f < a.b.x; x += g)
        out.fillRect(x, y, x + g * 0.4f, y + std::max(1.0f, g * 0.06f), {0.7f, 0.85f, 1.0f, 0.6f});
  }
  for (const auto& b : blocks) {
    if (b.water) {  // a cart: planks on four wheels
      float wx = (b.b.x - b.a.x), wy = (b.b.y - b.a.y), wr = std::max(2.0f, std::min(wx, wy) * 0.18f);
      // The wheels are centred on the left and right edges and painted before the planks, which
      // then hide their inner halves.
      for (float fx : {0.0f, 1.0f})
        for (float fy : {0.22f, 0.78f}) out.fillRect(b.a.x + fx * wx - wr * 0.6f, b.a.y + fy * wy - wr, b.a.x + fx * wx + wr * 0.6f, b.a.y + fy * wy + wr, {0.12f, 0.1f, 0.08f, 1});
      out.fillRect(b.a.x, b.a.y, b.b.x, b.b.y, {0.6f, 0.42f, 0.22f, 1});
      for (int i = 1; i < 4; ++i) out.fillRect(b.a.x, b.a.y + wy * i / 4, b.b.x, b.a.y + wy * i / 4 + 1, shade(kWood, 0.7f));
      out.frameRect(b.a.x, b.a.y, b.b.x, b.b.y, 2, shade(kWood, 0.6f));
      continue;
    }
    if (b.door) {  // wooden leaves: planks and two iron bands
      out.fillRect(b.a.x, b.a.y, b.b.x, b.b.y, {0.55f, 0.36f, 0.18f, 1});
      // The planks are laid out along the longer side, whichever way the door faces.
      bool across = (b.b.x - b.a.x) >= (b.b.y - b.a.y);
      // Planks are about 0.4 m wide but at least 4 pixels. At 20 pixels a metre an 80 pixel door
      // gets n = 10 and so nine seams.
      float n = std::max(2.0f, (across ? b.b.x - b.a.x : b.b.y - b.a.y) / std::max(4.0f, 0.4f * k));
      for (float i = 1; i < n; ++i) {
        if (across) {
          float x = b.a.x + (b.b.x - b.a.x) * i / n;
          out.fillRect(x, b.a.y, x + 1, b.b.y, shade(kWood, 0.6f));
        } else {
          float y = b.a.y + (b.b.y - b.a.y) * i / n;
          out.fillRect(b.a.x, y, b.b.x, y + 1, shade(kWood, 0.6f));
        }
      }
      out.frameRect(b.a.x, b.a.y, b.b.x, b.b.y, 2, {0.25f, 0.25f, 0.28f, 1});
      continue;
    }
    out.fillRect(b.a.x, b.a.y, b.b.x, b.b.y, kBlock);
    // Stone courses: rows with staggered joints, where they are big enough to see.
    const float course = 0.5f * k;
    // Half a metre a course; below 8 pixels a metre the lines would be too dense.
    if (course >= 4.0f) {
      int row = 0;
      for (float y = b.a.y + course; y < b.b.y - 1; y += course, ++row)
        out.fillRect(b.a.x, y, b.b.x, y + 1, shade(kBlock, 0.75f));
      row = 0;
      // Joints are two courses apart, and odd rows begin one course earlier, which gives the
      // staggered bond.
      for (float y = b.a.y; y < b.b.y - 1; y += course, ++row)
        for (float x = b.a.x + course * (row % 2 ? 1.0f : 2.0f); x < b.b.x - 1; x += 2 * course)
          out.fillRect(x, y, x + 1, std::min(y + course, b.b.y), shade(kBlock, 0.75f));
    }
    out.frameRect(b.a.x, b.a.y, b.b.x, b.b.y, 2, shade(kBlock, 0.6f));
  }
  for (const auto& a : areas) {
    if (a.water) continue;
    if (a.zone) {
      // The zone is the circle it is: its fill, its edge, and how far the hold has come.
      float cx = (a.a.x + a.b.x) * 0.5f, cy = (a.a.y + a.b.y) * 0.5f;
      // The largest circle that fits the collider's bounds.
      float r = std::min(a.b.x - a.a.x, a.b.y - a.a.y) * 0.5f;
      out.fillCircle(cx, cy, r, kZoneFill);
      out.ring(cx, cy, r - 2, r + 1, 1.0f, kTriggerEdge);
      if (a.progress) {
        float t = std::max(3.0f, 0.4f * k);
        // A dark full ring is the track, and the bright part is drawn over it, clockwise from the
        // top.
        out.ring(cx, cy, r + 2, r + 2 + t, 1.0f, {0.1f, 0.1f, 0.1f, 0.6f});
        out.ring(cx, cy, r + 2, r + 2 + t, clamp01(*a.progress), kTriggerEdge);
      }
      continue;
    }
    out.fillRect(a.a.x, a.a.y, a.b.x, a.b.y, withAlpha(kTrigger, 0.35f));
  }

  auto inView = [&](const Thing& t) {
    // Parts of a figure reach up to three radii from its centre, as the head of a spear does, so
    // it is skipped only once that margin is outside the picture too.
    const float R = t.pose.r;
    return !(t.pose.at.x < -3 * R || t.pose.at.y < -3 * R || t.pose.at.x > W + 3 * R || t.pose.at.y > H + 3 * R);
  };
  // A crowd of hundreds reads as a crowd: past that many in view, each of its people is
  // drawn plain (body, facing, weapon).
  int shown = 0;
  // Adding a bool counts the figures in view; the whole count is needed before the first one is
  // drawn.
  for (const auto& t : things) shown += inView(t);
  const bool crowd = shown > kCrowd;
  // Draws one figure, its strike and its health ring. Lengths and offsets are in radii along the
  // facing, so a shape turns and scales with its pose. Later strokes cover earlier ones, which
  // sets the order within each kind.
  auto drawThing = [&](const Thing& t) {
    const Pose& p = t.pose;
    const float R = p.r;
    if (!inView(t)) return;
    const Figure& fg = t.fig;
    const bool dead = fg.health && *fg.health <= 0;
    Color body = *fg.color;
    if (dead) body = shade(body, 0.55f);
    // Moves the colour towards white, red all the way but green and blue by 70%, so a hit glows
    // reddish. At full flash, 0.2, 0.4, 0.2 becomes 1, 0.82, 0.76.
    if (t.flash > 0) body = {body.r + (1 - body.r) * t.flash, body.g + (1 - body.g) * t.flash * 0.7f,
                             body.b + (1 - body.b) * t.flash * 0.7f, body.a};
    // Applied after the shading and the flash, so a fading body keeps its colour.
    body = withAlpha(body, t.alpha);
    const Color dark = withAlpha(shade(body, 0.55f), t.alpha);
    switch (fg.kind) {
      case Figure::Kind::Horse: {
        out.line(p.along(-1.1f, 0).x, p.along(-1.1f, 0).y, p.along(-1.75f, 0).x, p.along(-1.75f, 0).y,
                 std::max(1.5f, R * 0.25f), dark);  // tail
        // The larger dark ellipse goes first and shows as an outline round the lighter one.
        ellipse(out, p, 0, 2.3f, 1.35f, dark);
        ellipse(out, p, 0, 2.1f, 1.15f, body);
        ellipse(out, p, 1.35f, 1.0f, 0.5f, body);  // neck and head
        out.line(p.along(0.6f, 0).x, p.along(0.6f, 0).y, p.along(1.5f, 0).x, p.along(1.5f, 0).y,
                 std::max(1.0f, R * 0.16f), dark);  // mane
        if (fg.ridden) ellipse(out, p, -0.1f, 0.8f, 1.05f, withAlpha({0.6f, 0.12f, 0.1f, 1}, t.alpha));  // saddle
        break;
      }
      case Figure::Kind::Wolf: {
        out.line(p.along(-0.9f, 0).x, p.along(-0.9f, 0).y, p.along(-1.6f, 0.2f).x, p.along(-1.6f, 0.2f).y,
                 std::max(1.5f, R * 0.3f), dark);  // tail
        ellipse(out, p, -0.1f, 1.9f, 0.9f, body);
        out.fillCircle(p.along(0.95f, 0).x, p.along(0.95f, 0).y, R * 0.42f, body);
        triangle(out, p.along(1.0f, -0.4f), p.along(1.35f, -0.3f), p.along(1.05f, -0.1f), dark);  // ears
        triangle(out, p.along(1.0f, 0.4f), p.along(1.35f, 0.3f), p.along(1.05f, 0.1f), dark);
        triangle(out, p.along(1.2f, -0.22f), p.along(1.65f, 0), p.along(1.2f, 0.22f), body);  // muzzle
        out.fillCircle(p.along(1.62f, 0).x, p.along(1.62f, 0).y, std::max(1.0f, R * 0.1f), withAlpha({0.05f, 0.05f, 0.05f, 1}, t.alpha));
        break;
      }
      case Figure::Kind::Deer: {
        ellipse(out, p, 0, 1.9f, 0.85f, body);
        out.fillCircle(p.along(-0.95f, 0).x, p.along(-0.95f, 0).y, R * 0.2f, withAlpha({1, 1, 1, 1}, t.alpha));
        out.fillCircle(p.along(1.0f, 0).x, p.along(1.0f, 0).y, R * 0.38f, body);
        const Color antler = withAlpha({0.35f, 0.24f, 0.12f, 1}, t.alpha);
        const float th = std::max(1.0f, R * 0.1f);
        // `s` mirrors each antler to the left and right of the head.
        for (float s : {-1.0f, 1.0f}) {
          Vec2 a = p.along(1.0f, 0.2f * s), b = p.along(1.5f, 0.8f * s), c2 = p.along(1.85f, 0.6f * s),
               d = p.along(1.3f, 1.1f * s);
          out.line(a.x, a.y, b.x, b.y, th, antler);
          out.line(b.x, b.y, c2.x, c2.y, th, antler);
          out.line(b.x, b.y, d.x, d.y, th, antler);
        }
        break;
      }
      case Figure::Kind::Eagle: {
        const Color wing = withAlpha({0.35f, 0.22f, 0.12f, 1}, t.alpha);
        // Each wing tip reaches 2.4 radii sideways, the widest part of the bird.
        for (float s : {-1.0f, 1.0f}) triangle(out, p.along(0.35f, 0.2f * s), p.along(-0.15f, 2.4f * s), p.along(-0.45f, 0.2f * s), wing);
        ellipse(out, p, 0, 1.5f, 0.55f, wing);
        triangle(out, p.along(-0.6f, -0.35f), p.along(-1.1f, 0), p.along(-0.6f, 0.35f), wing);  // tail
        out.fillCircle(p.along(0.75f, 0).x, p.along(0.75f, 0).y, R * 0.3f, withAlpha({0.96f, 0.96f, 0.92f, 1}, t.alpha));
        triangle(out, p.along(0.95f, -0.12f), p.along(1.25f, 0), p.along(0.95f, 0.12f), withAlpha({0.95f, 0.75f, 0.1f, 1}, t.alpha));
        break;
      }
      case Figure::Kind::Torch: {
        // The faint wide glow comes first, with the flame and its bright core on top.
        out.fillCircle(p.at.x, p.at.y, R * 3.0f, {1.0f, 0.7f, 0.2f, 0.18f});
        out.fillCircle(p.at.x, p.at.y, R * 1.0f, {0.95f, 0.45f, 0.1f, 1});
        out.fillCircle(p.at.x, p.at.y - R * 0.15f, R * 0.55f, {1.0f, 0.9f, 0.35f, 1});
        break;
      }
      case Figure::Kind::Bolt: {
        out.line(p.along(-0.5f, 0).x, p.along(-0.5f, 0).y, p.along(-2.5f, 0).x, p.along(-2.5f, 0).y,
                 std::max(1.0f, R * 0.5f), {0.9f, 0.9f, 0.85f, 0.45f});  // the streak behind it
        out.fillCircle(p.at.x, p.at.y, R, {0.3f, 0.3f, 0.32f, 1});
        // The highlight is offset in picture axes and not along the facing, so it stays at the
        // upper left however the bolt flies.
        out.fillCircle(p.at.x - R * 0.25f, p.at.y - R * 0.25f, R * 0.45f, {0.55f, 0.55f, 0.58f, 1});
        break;
      }
      case Figure::Kind::Catapult: {
        const float th = std::max(2.0f, R * 0.35f);
        for (float s : {-1.0f, 1.0f}) {
          Vec2 a = p.along(-1.5f, 0.9f * s), b = p.along(1.5f, 0.9f * s);
          out.line(a.x, a.y, b.x, b.y, th, kWood);
        }
        for (float q : {-1.2f, 0.0f, 1.2f}) {
          Vec2 a = p.along(q, -0.9f), b = p.along(q, 0.9f);
          out.line(a.x, a.y, b.x, b.y, th * 0.8f, shade(kWood, 0.8f));
        }
        Vec2 a = p.along(-0.2f, 0), b = p.along(-2.2f, 0);
        out.line(a.x, a.y, b.x, b.y, th * 0.9f, {0.6f, 0.42f, 0.22f, 1});  // the arm
        out.fillCircle(b.x, b.y, R * 0.45f, shade(kWood, 0.6f));           // its cup
        for (float s : {-1.0f, 1.0f})
          for (float q : {-1.5f, 1.5f}) out.fillCircle(p.along(q, 1.05f * s).x, p.along(q, 1.05f * s).y, R * 0.28f, {0.12f, 0.1f, 0.08f, 1});
        break;
      }
      default: {  // people: hero, soldiers, companions, villagers
        // The short form is for soldiers alone; the hero and other people keep their full drawing
        // in a crowd.
        if (crowd && fg.kind == Figure::Kind::Soldier) {
          out.fillCircle(p.at.x, p.at.y, R, body);
          if (dead) break;
          Vec2 hand = p.along(0.3f, 0.8f), tip = p.along(1.9f, 0.8f);
          out.line(hand.x, hand.y, tip.x, tip.y, std::max(1.5f, R * 0.2f), withAlpha(kSteel, t.alpha));
          out.fillCircle(p.at.x + p.f.x * R * 0.6f, p.at.y + p.f.y * R * 0.6f, std::max(1.5f, R * 0.3f),
                         fg.helmet ? withAlpha(*fg.helmet, t.alpha) : withAlpha({1, 1, 1, 1}, t.alpha));
          break;
        }
        // Drawn before the body, which then covers the shield's inner side.
        if (!dead && fg.shield) {
          Vec2 s = p.along(0.35f, -0.85f);
          out.fillCircle(s.x, s.y, R * 0.5f, withAlpha({0.62f, 0.5f, 0.22f, 1}, t.alpha));
        }
        out.fillCircle(p.at.x, p.at.y, R, dark);
        out.fillCircle(p.at.x, p.at.y, R * 0.86f, body);
        // The fallen keep just their disc: no weapon, head or facing mark.
        if (dead) break;
        const float th = std::max(1.5f, R * 0.2f);
        if (fg.sword || fg.spear) {
          // The spear wins when both flags are set: it reaches 2.6 radii forward, against 1.9 for
          // a sword, and gets a head in place of a guard.
          Vec2 hand = p.along(0.3f, 0.8f), tip = p.along(fg.spear ? 2.6f : 1.9f, 0.8f);
          out.line(hand.x, hand.y, tip.x, tip.y, th, withAlpha(fg.spear ? kWood : kSteel, t.alpha));
          if (fg.spear) triangle(out, p.along(2.5f, 0.62f), p.along(3.0f, 0.8f), p.along(2.5f, 0.98f), withAlpha(kSteel, t.alpha));
          else {
            Vec2 g0 = p.along(0.55f, 0.55f), g1 = p.along(0.55f, 1.05f);  // the guard
            out.line(g0.x, g0.y, g1.x, g1.y, th, withAlpha({0.55f, 0.42f, 0.15f, 1}, t.alpha));
          }
        }
        if (fg.bow) {
          const Color wood = withAlpha({0.5f, 0.32f, 0.14f, 1}, t.alpha);
          Vec2 prev = p.along(0.6f, -1.3f);
          for (int i = 1; i <= 6; ++i) {
            float u = -1.3f + 2.6f * static_cast<float>(i) / 6.0f;
            // A parabola across the facing. 1.69 is 1.3 squared, so the bulge vanishes at both
            // tips, where the string is tied, and the middle stands 0.6 + 0.5 = 1.1 radii forward.
            Vec2 q = p.along(0.6f + 0.5f * (1 - (u * u) / 1.69f), u);
            out.line(prev.x, prev.y, q.x, q.y, th, wood);
            prev = q;
          }
          Vec2 s0 = p.along(0.6f, -1.3f), s1 = p.along(0.6f, 1.3f);
          out.line(s0.x, s0.y, s1.x, s1.y, 1.0f, withAlpha({0.95f, 0.95f, 0.9f, 1}, t.alpha));
        }
        // The head, a little ahead of the shoulders: a helmet for the heavier soldiers,
        // a straw hat for villagers.
        Vec2 head = p.along(0.3f, 0);
        if (fg.kind == Figure::Kind::Villager)
          out.fillCircle(head.x, head.y, R * 0.62f, withAlpha({0.85f, 0.75f, 0.45f, 1}, t.alpha));
        // A helmet is both larger and in its own colour; a bare head takes the skin colour.
        out.fillCircle(head.x, head.y, R * (fg.helmet ? 0.5f : 0.42f), withAlpha(fg.helmet ? *fg.helmet : kSkin, t.alpha));
        // The facing: a white nose on the side the character looks to.
        out.fillCircle(p.at.x + p.f.x * R * 0.7f, p.at.y + p.f.y * R * 0.7f, std::max(1.5f, R * 0.3f),
                       withAlpha({1, 1, 1, 1}, t.alpha));
        break;
      }
    }
    // A strike's swing: a bright sweep over the reach in front, fading.
    const float since = static_cast<float>(now - fg.struckAt);
    // The swing lasts 0.3 s after the strike. The dead have none, nor do figures with a bow.
    if (!dead && since >= 0 && since < 0.3f && !fg.bow) {
      float fade = 1.0f - since / 0.3f;
      // The reach is in metres and is turned into pixels here, with at least 1.6 radii so the
      // sweep shows outside the body. It spans one radian to each side of the facing.
      sweep(out, p.at, p.f, R * 1.1f, std::max(R * 1.6f, fg.reach * k), 1.0f, {1, 1, 0.85f, 0.55f * fade});
    }
    // The health ring, once some is lost: what is left, green to red, round the dark of
    // what is gone.
    if (fg.health && *fg.health > 0 && *fg.health < 1) {
      float f = clamp01(*fg.health);
      // Red falls and green rises with the health left: a quarter gives 0.75 red and 0.5 green.
      Color ring{1.0f - f, 0.35f + 0.6f * f, 0.2f, 1};
      out.ring(p.at.x, p.at.y, R + 1.0f, R + 3.0f, 1.0f, {0.1f, 0.1f, 0.1f, 1});
      out.ring(p.at.x, p.at.y, R + 1.0f, R + 3.0f, f, ring);
    }
  };
  // Ground first: the dead, the horses and the siege engine under the living riders.
  auto low = [](const Thing& t) {
    return (t.fig.health && *t.fig.health <= 0) || t.fig.kind == Figure::Kind::Horse ||
           t.fig.kind == Figure::Kind::Catapult || t.fig.kind == Figure::Kind::Torch;
  };
  for (const auto& t : things)
    if (low(t)) drawThing(t);
  for (const auto& t : things)
    if (!low(t) && t.fig.kind != Figure::Kind::Eagle && t.fig.kind != Figure::Kind::Bolt) drawThing(t);
  // Arrows in flight: a shaft, a head and its feathers.
  const float th = std::max(1.5f, 0.06f * k);
  for (const auto& a : arrows) {
    Vec2 d{a.second.x - a.first.x, a.second.y - a.first.y};
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // An arrow seen end on has no direction in the picture, and dividing by its length would fail.
    if (len < 1e-3f) continue;
    Vec2 u{d.x / len, d.y / len}, n{-u.y, u.x};
    float hs = std::max(3.0f, 0.12f * k);
    out.line(a.first.x, a.first.y, a.second.x, a.second.y, th, {0.85f, 0.75f, 0.55f, 1});
    // The tip stands one and a half head sizes beyond the shaft's end, and the base is as wide as
    // two.
    triangle(out, {a.second.x + u.x * hs * 1.5f, a.second.y + u.y * hs * 1.5f},
             {a.second.x + n.x * hs, a.second.y + n.y * hs}, {a.second.x - n.x * hs, a.second.y - n.y * hs}, kSteel);
    for (float s : {-1.0f, 1.0f})
      out.line(a.first.x, a.first.y, a.first.x - u.x * hs + n.x * hs * s, a.first.y - u.y * hs + n.y * hs * s,
               std::max(1.0f, th * 0.7f), {0.9f, 0.2f, 0.15f, 1});
  }
  // What flies above everything.
  for (const auto& t : things)
    if (!low(t) && (t.fig.kind == Figure::Kind::Eagle || t.fig.kind == Figure::Kind::Bolt)) drawThing(t);
  // Damage numbers rise a metre and fade over 0.8 s.
  for (const auto& q : popups) {
    // Runs from 0 to 1, since older hits were not collected.
    float age = q.age / 0.8f;
    Vec2 at = toPx(q.at.x, q.at.y);
    // Starts 0.8 m above the figure and climbs one metre more: at 20 pixels a metre, from 16 to 36
    // pixels.
    at.y -= (0.8f + age) * k;
    float size = std::max(14.0f, 0.9f * k);
    Color col = q.hero ? Color{1.0f, 0.45f, 0.2f, 1 - age} : Color{1.0f, 0.95f, 0.3f, 1 - age};
    // A hit below half a point rounds to 0 but is still shown as -1.
    std::string label = "-" + std::to_string(std::max(1, q.amount));
    // A dark copy one pixel down and to the right goes first as a shadow, so the number reads on
    // any ground.
    text_.drawCentred(out, at.x - size * 2 + 1, at.y - size + 1, at.x + size * 2 + 1, at.y + size + 1, label, size,
                      {0, 0, 0, col.a * 0.8f});
    text_.drawCentred(out, at.x - size * 2, at.y - size, at.x + size * 2, at.y + size, label, size, col);
  }
}

// The tails reach 0.9 of the height beyond x0 and x1, so the ribbon is wider than the rectangle it
// is given. `alpha` scales each colour, which lets an image fade the whole banner.
void ScenePainter::drawBanner(Pixels& out, float x0, float y0, float x1, float y1, float alpha) {
  // A ribbon with notched ends and a gold edge.
  const float h = y1 - y0, notch = h * 0.45f;
  const Color cloth{0.55f, 0.1f, 0.08f, 0.92f * alpha}, tail{0.4f, 0.07f, 0.05f, 0.92f * alpha};
  for (float s : {-1.0f, 1.0f}) {
    float edge = s < 0 ? x0 : x1, out1 = edge + s * h * 0.9f, in1 = edge + s * h * 0.2f;
    // The middle point is pulled back towards the cloth, which cuts the notch. At a height of 50
    // the tail ends 45 pixels out and the notch reaches back to 22.5. The tails hang 0.18 of the
    // height lower than the cloth.
    Vec2 pts[5] = {{in1, y0 + h * 0.18f}, {out1, y0 + h * 0.18f}, {out1 - s * notch, (y0 + y1) * 0.5f + h * 0.18f},
                   {out1, y1 + h * 0.18f}, {in1, y1 + h * 0.18f}};
    out.fillPolygon(pts, 5, tail);
  }
  out.fillRect(x0, y0, x1, y1, cloth);
  const float t = std::max(1.0f, h * 0.07f);
  out.fillRect(x0, y0, x1, y0 + t, {0.95f, 0.78f, 0.3f, alpha});
  out.fillRect(x0, y1 - t, x1, y1, {0.95f, 0.78f, 0.3f, alpha});
}

void ScenePainter::drawUi(Engine& engine, Pixels& out) {
  const Screen& screen = engine.module<Screen>();
  // The layout is in screen pixels and the picture may have another size, so each axis gets its
  // own scale.
  const float sx = out.width() / static_cast<float>(screen.width());
  const float sy = out.height() / static_cast<float>(screen.height());
  const float H = static_cast<float>(out.height());
  layOutScreen(engine, [&](const LaidOut& l) {
    SceneObject& o = *l.object;
    // Screen pixels (origin bottom-left) to picture pixels (origin top-left).
    float x0 = l.rect.x0 * sx, x1 = l.rect.x1 * sx, y0 = H - l.rect.y1 * sy, y1 = H - l.rect.y0 * sy;
    // Written this way round so that a NaN edge is skipped as well as an empty or reversed
    // rectangle.
    if (!(x1 > x0 && y1 > y0)) return;
    // An object may carry several components; they are painted in the order it holds them.
    for (const auto& up : o.components()) {
      Component* comp = up.get();
      if (!comp->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp)) {
        const std::string& sprite = img->sprite().name;
        Color col = mul(pictureColor(sprite), img->color());
        // Replaces the multiplied alpha, so fading follows the image's visible alpha and not the
        // picture colour's.
        col.a = img->visibleAlpha();
        if (col.a <= 0) continue;
        // From here a few sprite names have a drawing of their own, and each ends with `continue`
        // so the plain rectangle below is not painted over it.
        if (sprite == "HealthBar") {
          // Green when full, red when nearly gone, on the dark of what is lost.
          const float f = clamp01(img->fill());
          out.fillRect(x0, y0, x1, y1, {0.08f, 0.08f, 0.08f, 0.8f * col.a});
          // The halves meet near the middle with green at 0.8. Above it red drops to 0.2 at full
          // health; below it green drops to 0.15 when empty.
          Color bar = f > 0.5f ? Color{1.0f - (f - 0.5f) * 1.6f, 0.8f, 0.2f, col.a} : Color{0.9f, 0.15f + f * 1.3f, 0.12f, col.a};
          out.fillRect(x0, y0, x0 + (x1 - x0) * f, y1, bar);
          out.frameRect(x0, y0, x1, y1, 1, {0, 0, 0, col.a});
          continue;
        }
        if (sprite == "IconGold" || sprite == "IconDraught" || sprite == "IconArrows") {
          const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, r = std::min(x1 - x0, y1 - y0) * 0.42f;
          if (sprite == "IconGold") {
            out.fillCircle(cx, cy, r, {0.6f, 0.42f, 0.05f, col.a});
            out.fillCircle(cx, cy, r * 0.82f, {0.98f, 0.8f, 0.2f, col.a});
            out.ring(cx, cy, r * 0.45f, r * 0.6f, 1.0f, {0.75f, 0.55f, 0.1f, col.a});
          } else if (sprite == "IconDraught") {
            out.fillRect(cx - r * 0.22f, cy - r, cx + r * 0.22f, cy - r * 0.3f, {0.8f, 0.85f, 0.9f, col.a});
            out.fillRect(cx - r * 0.3f, cy - r * 1.05f, cx + r * 0.3f, cy - r * 0.85f, {0.55f, 0.35f, 0.15f, col.a});
            out.fillCircle(cx, cy + r * 0.25f, r * 0.72f, {0.8f, 0.85f, 0.9f, col.a});
            out.fillCircle(cx, cy + r * 0.25f, r * 0.58f, {0.85f, 0.12f, 0.2f, col.a});
          } else {
            // Two crossed arrows: `s2` mirrors the whole drawing, shaft, head and feathers, about
            // the centre.
            for (float s2 : {-1.0f, 1.0f}) {
              Vec2 a{cx - r * s2, cy + r}, b{cx + r * 0.8f * s2, cy - r * 0.8f};
              out.line(a.x, a.y, b.x, b.y, std::max(1.5f, r * 0.14f), {0.85f, 0.72f, 0.5f, col.a});
              Vec2 pts[3] = {{b.x + r * 0.3f * s2, b.y - r * 0.3f}, {b.x - r * 0.3f * s2, b.y - r * 0.05f}, {b.x + r * 0.05f * s2, b.y + r * 0.3f}};
              out.fillPolygon(pts, 3, {0.85f, 0.87f, 0.9f, col.a});
              out.line(a.x, a.y, a.x + r * 0.25f * s2, a.y + r * 0.05f, std::max(1.5f, r * 0.2f), {0.9f, 0.2f, 0.15f, col.a});
            }
          }
          continue;
        }
        if (sprite == "Stick") {
          // The stick's knob, where the stick is.
          const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, r = std::min(x1 - x0, y1 - y0) * 0.5f;
          out.fillCircle(cx, cy, r, {0.95f, 0.95f, 0.95f, 0.75f * col.a});
          out.ring(cx, cy, r * 0.8f, r, 1.0f, {0.3f, 0.3f, 0.3f, 0.6f * col.a});
          continue;
        }
        if (sprite == "Banner") {
          drawBanner(out, x0, y0, x1, y1, col.a);
          continue;
        }
        if (sprite == "Logo") {
          // The game's emblem: a shield, its field parted by a band.
          const float cx = (x0 + x1) * 0.5f, hw = std::min(x1 - x0, (y1 - y0) * 0.8f) * 0.5f;
          const float top = y0 + (y1 - y0) * 0.04f, bottom = y1 - (y1 - y0) * 0.04f, mid = top + (bottom - top) * 0.55f;
          // `grow` pushes the outline outwards, or inwards when negative. The last corner repeats
          // the first, which is harmless because fillPolygon skips level edges.
          auto shield = [&](float grow, const Color& c2) {
            Vec2 pts[9] = {{cx - hw - grow, top - grow}, {cx + hw + grow, top - grow}, {cx + hw + grow, mid},
                           {cx + hw * 0.7f + grow, mid + (bottom - mid) * 0.55f}, {cx + grow * 0.3f, bottom + grow},
                           {cx - grow * 0.3f, bottom + grow}, {cx - hw * 0.7f - grow, mid + (bottom - mid) * 0.55f},
                           {cx - hw - grow, mid}, {cx - hw - grow, top - grow}};
            out.fillPolygon(pts, 9, c2);
          };
          shield(0, {0.35f, 0.22f, 0.08f, col.a});
          // The field is the same outline drawn 8% of the half width smaller, leaving the brown
          // one visible as a rim.
          shield(-hw * 0.08f, col);
          out.fillRect(cx - hw * 0.12f, top + hw * 0.08f, cx + hw * 0.12f, bottom - hw * 0.2f, withAlpha(shade(col, 0.7f), 1));
          continue;
        }
        if (sprite == "Spinner") {
          // Eight dots round a circle, the bright one going round: loading.
          const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, r = std::min(x1 - x0, y1 - y0) * 0.4f;
          // The lead moves ten dots a second, so it goes round in 0.8 s.
          const int lead = static_cast<int>(engine.clock().realTime() * 10.0) % 8;
          for (int i = 0; i < 8; ++i) {
            float t = static_cast<float>(i) * 0.785398f;
            // Adding 8 keeps the remainder from going negative. The lead dot has full alpha, the
            // next one clockwise 0.9 of it, and so on down to 0.3 for the dot just behind the
            // lead.
            float fade = static_cast<float>((i - lead + 8) % 8) / 8.0f;
            out.fillCircle(cx + std::sin(t) * r, cy - std::cos(t) * r, r * 0.16f, {1, 0.9f, 0.6f, col.a * (1 - fade * 0.8f)});
          }
          continue;
        }
        if (sprite == "SwordIcon" || sprite == "BowIcon") {
          // The weapon the switch hands over, on the button.
          const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, r = std::min(x1 - x0, y1 - y0) * 0.38f;
          auto* button = o.component<Button>();
          // Darkens the weapon and its plate when the button cannot be pressed.
          const float dim = button && !button->interactable() ? 0.55f : 1.0f;
          out.fillRect(x0, y0, x1, y1, {0.3f * dim, 0.2f * dim, 0.12f * dim, col.a});
          out.frameRect(x0, y0, x1, y1, std::max(1.0f, (y1 - y0) * 0.05f), {0.15f, 0.1f, 0.06f, col.a});
          const float th = std::max(2.0f, r * 0.16f);
          if (sprite == "SwordIcon") {
            out.line(cx - r * 0.7f, cy + r * 0.7f, cx + r * 0.8f, cy - r * 0.8f, th, {0.85f * dim, 0.87f * dim, 0.9f * dim, col.a});
            out.line(cx - r * 0.55f, cy + r * 0.15f, cx - r * 0.15f, cy + r * 0.55f, th, {0.8f * dim, 0.6f * dim, 0.2f * dim, col.a});
          } else {
            Vec2 prev{cx - r * 0.1f, cy - r};
            for (int i = 1; i <= 8; ++i) {
              float u = -1.0f + 2.0f * static_cast<float>(i) / 8.0f;
              // The limb is a parabola that bulges to the left by 0.6 of the radius at mid height
              // and meets the string at both ends.
              Vec2 q{cx - r * 0.1f - r * 0.6f * (1 - u * u), cy + u * r};
              out.line(prev.x, prev.y, q.x, q.y, th, {0.7f * dim, 0.45f * dim, 0.2f * dim, col.a});
              prev = q;
            }
            out.line(cx - r * 0.1f, cy - r, cx - r * 0.1f, cy + r, 1.0f, {0.95f, 0.95f, 0.9f, col.a});
            out.line(cx - r * 0.6f, cy, cx + r * 0.8f, cy, th * 0.7f, {0.85f * dim, 0.75f * dim, 0.55f * dim, col.a});
          }
          continue;
        }
        auto* button = o.component<Button>();
        // Pulls the colour halfway towards a mid grey: a channel of 1 becomes 0.7 and one of 0
        // becomes 0.2.
        if (button && !button->interactable()) col = {col.r * 0.5f + 0.2f, col.g * 0.5f + 0.2f, col.b * 0.5f + 0.2f, col.a};
        // The fill shortens the rectangle from the right, while a button's frame below keeps the
        // full width.
        out.fillRect(x0, y0, x0 + (x1 - x0) * img->fill(), y1, col);
        if (button) out.frameRect(x0, y0, x1, y1, std::max(1.0f, (y1 - y0) * 0.05f), withAlpha(shade(col, 0.55f), 1));
        if (sprite == "Kilit") {
          // A padlock in the lower right corner, clear of the label: a shackle over a body.
          float s = std::min(x1 - x0, y1 - y0) * 0.09f, cx = x1 - s * 2.2f, cy = y1 - s * 2.0f;
          // The shackle is a full ring; the body painted next hides its lower part.
          out.ring(cx, cy - s * 0.6f, s * 0.6f, s, 1.0f, {0.85f, 0.85f, 0.8f, col.a});
          out.fillRect(cx - s * 1.2f, cy - s * 0.5f, cx + s * 1.2f, cy + s * 1.2f, {0.85f, 0.85f, 0.8f, col.a});
        }
      } else if (auto* joy = dynamic_cast<VirtualJoystick*>(comp)) {
        // The stick's base: a ring where the stick is laid out (a dynamic stick's moves
        // to where the touch began).
        (void)joy;
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, r = std::min(x1 - x0, y1 - y0) * 0.5f;
        out.fillCircle(cx, cy, r, {0.1f, 0.1f, 0.1f, 0.25f});
        out.ring(cx, cy, r * 0.9f, r, 1.0f, {0.95f, 0.95f, 0.95f, 0.6f});
      } else if (auto* s = dynamic_cast<Slider*>(comp)) {
        // The track takes 60% of the height, 30% to each side of the middle, and at least 4
        // pixels.
        float h = y1 - y0, mid = (y0 + y1) * 0.5f, t = std::max(2.0f, h * 0.3f);
        out.fillRect(x0, mid - t, x1, mid + t, {0.1f, 0.1f, 0.1f, 0.75f});
        float fx = x0 + (x1 - x0) * s->normalizedValue();
        out.fillRect(x0, mid - t, fx, mid + t, {0.95f, 0.75f, 0.25f, 1});
        out.fillCircle(fx, mid, h * 0.45f, {0.95f, 0.95f, 0.9f, 1});
      } else if (auto* t = dynamic_cast<Toggle*>(comp)) {
        // The tick box is a square at the left end. In a rectangle 200 by 40 it is 32 wide with 4
        // pixels of margin at the left, top and bottom.
        float h = y1 - y0, b = std::min(h, x1 - x0) * 0.8f, bx = x0 + h * 0.1f, by = (y0 + y1 - b) * 0.5f;
        out.fillRect(bx, by, bx + b, by + b, {0.95f, 0.95f, 0.95f, 1});
        out.frameRect(bx, by, bx + b, by + b, std::max(1.0f, b * 0.08f), {0.2f, 0.2f, 0.2f, 1});
        if (t->isOn()) {
          out.line(bx + b * 0.2f, by + b * 0.55f, bx + b * 0.42f, by + b * 0.78f, b * 0.12f, {0.1f, 0.55f, 0.2f, 1});
          out.line(bx + b * 0.42f, by + b * 0.78f, bx + b * 0.82f, by + b * 0.22f, b * 0.12f, {0.1f, 0.55f, 0.2f, 1});
        }
      } else if (auto* dd = dynamic_cast<Dropdown*>(comp)) {
        float h = (y1 - y0) * 0.25f, cx = x1 - (y1 - y0) * 0.5f, cy = (y0 + y1) * 0.5f;
        // A triangle pointing down, built from rows one pixel high that each lose a pixel at both
        // ends.
        for (float d = 0; d < h; d += 1.0f) out.fillRect(cx - (h - d), cy - h * 0.5f + d, cx + (h - d), cy - h * 0.5f + d + 1, {1, 1, 1, 0.9f});
        // Without a caption of its own, the choice shows in it.
        if (!dd->captionText && dd->value() >= 0 && dd->value() < static_cast<int>(dd->options().size())) {
          out.frameRect(x0, y0, x1, y1, 1, {1, 1, 1, 0.5f});
          // The text's area ends where the triangle begins, so the two do not overlap.
          text_.drawCentred(out, x0, y0, cx - h, y1, dd->options()[static_cast<std::size_t>(dd->value())],
                            textSize(y1 - y0, H), {1, 1, 1, 1});
        }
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
