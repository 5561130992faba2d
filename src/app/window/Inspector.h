#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "platform/reflect/Types.h"

namespace kalkan {

class Engine;
class GameWindow;
class SceneObject;
class Component;

// The F2 panel of the window (Dear ImGui): the object tree; the selected object's
// components with every described field, live, and editable where it is a setting; the
// time scale, pause and one-frame step; the selected object's pending scheduled calls,
// routines and tweens; the last log lines. It reads and writes the game only through
// the engine and the type registry: nothing in the game knows it is there.
class Inspector {
 public:
  Inspector(GameWindow& window, Engine& engine) : window_(window), engine_(engine) {}
  // Draws the panel inside an ImGui frame; `open` goes false when it is closed.
  void draw(bool* open);
  void select(SceneObject* o);
  SceneObject* selected() const { return selected_.tryGet(); }
  // Writes a field from its JSON form, as scene data would set it. False with the
  // reason in `err` (read-only runtime state, a value of the wrong kind).
  bool setField(Component& c, const std::string& field, const std::string& json, std::string& err);
  // Whether the panel, as last drawn, covers the window point (pixels, origin top-left).
  bool covers(float x, float y) const;

 private:
  void tree(SceneObject& o);
  void details(SceneObject& o);
  void component(Component& c);
  void timers(SceneObject& o);

  GameWindow& window_;
  Engine& engine_;
  Ref<SceneObject> selected_;
  std::string editError_;
  float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;  // the panel's rectangle at the last draw
};

// A value as a designer reads it: numbers to three decimals at most, without trailing
// zeros (6.9, not 6.899999618530273), in lists and records too.
std::string readableValue(const Json& v);

}  // namespace kalkan
