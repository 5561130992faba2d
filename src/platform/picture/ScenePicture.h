#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/picture/Pixels.h"
#include "platform/picture/TextPainter.h"

namespace kalkan {

class Engine;
class SceneObject;

// What a thing of the world is, for its figure: told by the layers above the picture
// (the kit and the game know their components).
struct Figure {
  enum class Kind { Hero, Soldier, Companion, Wolf, Horse, Deer, Eagle, Villager, Arrow, Bolt, Catapult, Cart, Torch, Door };
  Kind kind = Kind::Soldier;
  // The body's colour; unset: the style's colour for the object's tag.
  std::optional<Color> color;
  float radius = 0.45f;  // metres
  // Characters: health as a fraction and in points (hits and their damage show).
  std::optional<float> health;
  float points = 0;
  bool sword = false, bow = false, shield = false, spear = false;
  // A metal helmet: the heavier soldiers; gold for the best.
  std::optional<Color> helmet;
  bool ridden = false;  // a horse with its rider
  double struckAt = -1e9;  // game time of the last strike
  float reach = 2.0f;      // metres a strike sweeps
  // A door or cart without a collider: its size on the ground (x, z metres).
  Vec2 extent;
  // The last blow taken (its damage and game time) and when it fell.
  float hitAmount = 0;
  double hitAt = -1e9, fellAt = -1e9;
};

// What the picture asks of the layers above it (characters, arrows and capture areas
// belong to the kit and the game); the app fills these in. Unset hooks draw nothing of
// their kind.
struct PictureHooks {
  // The figure of a thing, or nullopt for an object that is none (it may still be a
  // block or an area).
  std::function<std::optional<Figure>(const SceneObject&)> figure;
  // Whether the trigger area is a zone to hold (drawn as the circle it is).
  std::function<bool(const SceneObject&)> isZone;
  // The road the level's guide walks, its points in order (x, z); empty for none.
  std::function<std::vector<Vec2>(Engine&)> road;
  // The health fraction in [0, 1] of a character; nullopt for an object that is none.
  std::function<std::optional<float>(const SceneObject&)> health;
  // Whether the object is an arrow in flight.
  std::function<bool(const SceneObject&)> isArrow;
  // The progress in [0, 1] a trigger area shows in its bar, or nullopt for no bar.
  std::function<std::optional<float>(const SceneObject&)> areaProgress;
};

struct PictureStyle {
  // Metres of the world shown from the top of the picture to the bottom.
  float viewMetres = 26.0f;
  // The view follows the first active object with this tag, else the main camera.
  std::string followTag = "Player";
  // Mark colours by tag; other tags get `otherMark`.
  std::map<std::string, Color, std::less<>> markColors = {
      {"Player", {0.25f, 0.55f, 1.0f, 1}},   {"Enemy", {0.85f, 0.15f, 0.12f, 1}},
      {"Companion", {0.1f, 0.8f, 0.75f, 1}}, {"Animal", {0.8f, 0.55f, 0.2f, 1}},
      {"Villager", {0.95f, 0.85f, 0.3f, 1}}};
  Color otherMark{0.6f, 0.6f, 0.6f, 1};
  // Colours of named pictures; a name not listed gets a colour made from its letters.
  std::map<std::string, Color, std::less<>> pictureColors = {
      {"Button", {0.55f, 0.36f, 0.18f, 1}},     {"LevelOpen", {0.22f, 0.55f, 0.28f, 1}},
      {"Kilit", {0.35f, 0.35f, 0.38f, 1}},      {"Logo", {0.85f, 0.68f, 0.2f, 1}},
      {"LoadingBackground1", {0.12f, 0.16f, 0.26f, 1}}, {"LoadingBackground2", {0.2f, 0.14f, 0.1f, 1}},
      {"LoadingBackground3", {0.1f, 0.2f, 0.16f, 1}},   {"LoadingHorse", {0.45f, 0.3f, 0.18f, 1}},
      {"LoadBarFrame", {0.1f, 0.08f, 0.06f, 1}}, {"LoadBarInner", {0.25f, 0.22f, 0.2f, 1}},
      {"LoadBarFill", {0.9f, 0.72f, 0.25f, 1}}};
  bool showNavigation = false;
  // People and beasts drawn larger than their colliders, so a figure reads at a glance.
  float figureScale = 1.3f;
};

// Draws one frame of the running scene into a picture of any size: the world seen from
// above (x to the right, z up the picture) around the followed object, then every active
// widget of the UI laid out on the engine's screen size and stretched to the picture.
// It only reads the engine; a window and a screenshot of the same frame are the same.
class ScenePainter {
 public:
  explicit ScenePainter(PictureHooks hooks = {}, PictureStyle style = {});
  void draw(Engine& engine, Pixels& out);
  PictureStyle& style() { return style_; }
  TextPainter& text() { return text_; }
  // The pixel size a label's text is drawn at in a box `boxHeight` high on a picture
  // `pictureHeight` high, before it is made smaller to fit the box's width.
  static float textSize(float boxHeight, float pictureHeight) {
    return std::min(boxHeight * 0.5f, pictureHeight * 0.07f);
  }
  // The world point at the picture's centre in the last frame drawn (x, z).
  Vec2 viewCentre() const { return centre_; }
  // A banner over the middle of the picture ("Paused"); empty for none.
  void setBanner(std::string text) { banner_ = std::move(text); }

 private:
  void drawWorld(Engine& engine, Pixels& out);
  void drawUi(Engine& engine, Pixels& out);
  void drawBanner(Pixels& out, float x0, float y0, float x1, float y1, float alpha);
  Color pictureColor(const std::string& name) const;

  PictureHooks hooks_;
  PictureStyle style_;
  TextPainter text_;
  Vec2 centre_;
  std::string banner_;
};

}  // namespace kalkan
