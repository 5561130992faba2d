#pragma once
#include <string>

#include "platform/core/Ref.h"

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

 private:
  void tree(SceneObject& o);
  void details(SceneObject& o);
  void component(Component& c);
  void timers(SceneObject& o);

  GameWindow& window_;
  Engine& engine_;
  Ref<SceneObject> selected_;
  std::string editError_;
};

}  // namespace kalkan
