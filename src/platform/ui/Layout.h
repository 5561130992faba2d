#pragma once
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace kalkan {

class Engine;
class SceneObject;
class ScreenRect;

// A rectangle on the screen in pixels, origin bottom-left.
struct PixelRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool empty() const { return !(x1 > x0 && y1 > y0); }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  Vec2 center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
};

// One active object of the UI as laid out on the screen: its rectangle (the nearest
// ScreenRect's, for an object that has none of its own) and its place in the drawing
// order, back to front.
struct LaidOut {
  SceneObject* object = nullptr;
  PixelRect rect;
  int depth = 0;  // nesting under the first ScreenRect of its branch
};

// Visits every active object under a ScreenRect in drawing order: roots in creation
// order, those kept across loads after the scene's own, each object before its children,
// children in sibling order. Later is on top.
// An object's scale shrinks or grows its rectangle, and its children's, about its pivot.
void layOutScreen(Engine& engine, const std::function<void(const LaidOut&)>& visit);

// The rectangle of one object as layOutScreen would give it; empty for an inactive one.
PixelRect screenRectOf(Engine& engine, const SceneObject& object);

// Whether the object stops a click that lands on it: an enabled Image that shows (an
// image faded out to nothing, like a cutscene's black screen at rest, lets taps through)
// or an enabled Button, Toggle, Slider or Dropdown.
bool takesClicks(const SceneObject& object);

// The topmost object that takes clicks at the point, or null.
SceneObject* clickTargetAt(Engine& engine, Vec2 point);

// The widget a click at the point goes to: the Button, Toggle, Slider or Dropdown at or
// above the topmost object that takes clicks there; null when none.
SceneObject* widgetAt(Engine& engine, Vec2 point);

// What a click at the point does, as on a phone: the topmost object that takes clicks
// passes it to the nearest Button, Toggle, Slider or Dropdown at or above it. Returns the
// object whose widget took the click, or null (nothing there, or a panel that only blocks).
SceneObject* clickAt(Engine& engine, Vec2 point);

// A tap on a widget by its object, the way scenarios and the autopilot tap: it lands at
// the centre of the widget's rectangle and goes through clickAt. When something else is
// on top there, nothing is pressed and `coveredBy` names it (its path); an empty reason
// with false means the widget did not take the tap (hidden, not interactable).
// The object on top at the widget's centre that a tap meant for it would land on, or
// null when nothing covers it.
SceneObject* coverOf(Engine& engine, SceneObject& widget);

struct TapResult {
  bool took = false;
  std::string coveredBy;
};
TapResult tapWidget(Engine& engine, SceneObject& widget);

}  // namespace kalkan
