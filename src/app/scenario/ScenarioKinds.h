#pragma once
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/reflect/Types.h"

namespace kalkan {

class Checker;
class Runner;
class Recording;
class SceneObject;
struct Step;

// What the recorder saw, handed to every step kind that writes things down: each writes
// what is its own and lets the rest pass.
struct WidgetTapped {  // by path, or by a click landing at `point`
  const SceneObject* widget;
  const Vec2* point;
};
struct ScreenResized {
  int width, height;
};
struct AutopilotSwitched {
  bool on;
};
struct NetworkSwitched {
  bool on;
};
struct ScenarioStepRun {  // a scenario's own step, as the run reaches it
  const Json* step;
};
struct FingerprintDue {};
struct SessionKilled {};
struct SessionEnded {
  bool killed;
};
using Seen = std::variant<InputEvent, WidgetTapped, ScreenResized, AutopilotSwitched, NetworkSwitched,
                          ScenarioStepRun, FingerprintDue, SessionKilled, SessionEnded>;

// What a step kind's check sees: the whole step, its value, and where they are in the file
// ("steps[3]" and "steps[3].tap").
struct StepCheck {
  Checker& c;
  const Json& step;
  const Json& value;
  const std::string& where;
  const std::string& key;
  bool afterKill;
};

// One kind of scenario step. The checker, the runner and the recorder all find a kind here
// by its name, so a new kind is one entry.
struct StepKind {
  std::string_view name;
  // Reports every problem of the step's value before anything runs.
  void (*check)(const StepCheck&);
  // Plays the step; reached only for a step its check passed.
  void (*run)(Runner&, const Step&);
  // Writes what the recorder saw as a step of this kind, when it is the kind's to write.
  void (*record)(Recording&, const Seen&) = nullptr;
  // The one other key such a step may carry ("arg" of a call).
  std::string_view extra = {};
  // Runs after a kill too (on what reached disk).
  bool afterKill = false;
  // Ends the game: the steps after it read only what reached disk.
  bool endsGame = false;
  // Draws: a scenario with such a step needs the window module before it plays.
  bool draws = false;
};

// One kind of expectation: a key of a step's "expect".
struct ExpectKind {
  std::string_view name;
  void (*check)(Checker&, const Json& value, const std::string& where);
  // Compares what the game holds now with the value; null for a key that compares nothing.
  void (*run)(Runner&, const Step&, const Json& value, double tolerance);
  // What the recording expects at its end; null for nothing worth expecting.
  Json (*record)(Recording&) = nullptr;
  // May follow a kill: it reads only what reached disk (and is what a recording that ends
  // in a kill expects).
  bool afterKill = false;
};

std::span<const StepKind> stepKinds();
std::span<const ExpectKind> expectKinds();
const StepKind* findStepKind(std::string_view name);
const ExpectKind* findExpectKind(std::string_view name);
// "a, b, c": the names of the table, for a message about a name it lacks.
std::string stepKindNames();
std::string expectKindNames();

}  // namespace kalkan
