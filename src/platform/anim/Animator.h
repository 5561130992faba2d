#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorGraph.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// A snapshot of one state as the animator plays it. `name` points into the
// graph: read the snapshot at once, do not keep it.
struct AnimatorSnapshot {
  std::string_view name;
  // Seconds played over the length; the integer part counts the loops played (a state
  // that does not loop keeps counting past 1 while it holds its last pose).
  float normalizedTime = 0.0f;
  float length = 0.0f;
  bool loop = false;
  bool isName(std::string_view n) const { return !name.empty() && name == n; }
};

// Runs a state machine (see AnimatorGraph.h) on scaled time, one layer (layer 0).
//   {"type": "Animator", "graph": {...}, "speed": 1}
//
// - setTrigger sets a trigger until a transition that uses it fires (which consumes
//   it) or resetTrigger clears it. Transitions are checked on the animator's update.
// - While a transition runs, currentState() is its source state, nextState() its
//   target, and blending() is true; both advance. A running transition is not
//   interrupted: triggers set meanwhile wait for it to end.
// - play(state) switches at once; the state already playing continues from its time.
// - A disabled animator does not advance, and keeps its state; rebind() puts it back
//   in the default state with every parameter at its default.
// - Parameters set in code that the graph does not have are ignored, with one
//   warning per name.
class Animator : public Component {
 public:
  AnimatorGraph graph;
  float speed = 1.0f;

  static void describe(Describer<Animator>& d);
  void onActivate() override;
  void onDeactivate() override;
  // One step on scaled time; the animation frame stage calls it.
  void advance();

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  bool getTrigger(std::string_view name) const;

  bool play(std::string_view state);
  void rebind();
  // Replaces the graph (for animators made in code) and rebinds. The animator binds
  // to `graph` on first use; a later direct assignment needs rebind().
  void setGraph(AnimatorGraph c);

  AnimatorSnapshot currentState(int layer = 0) const;
  AnimatorSnapshot nextState(int layer = 0) const;
  bool blending(int layer = 0) const;

 private:
  void bind() const;
  void enter(int state) const;
  int param(std::string_view name, AnimParamType type, bool warn) const;
  bool holds(const AnimCondition& c) const;
  bool tryTransitions();
  AnimatorSnapshot info(int state, float time) const;
  void readout() const;
  void setTriggerOp(std::string name) { setTrigger(name); }
  void resetTriggerOp(std::string name) { resetTrigger(name); }
  void playOp(std::string name) { play(name); }

  int stageSlot_ = -1;
  mutable bool bound_ = false;
  mutable int current_ = -1;
  mutable float time_ = 0.0f;     // seconds in the current state
  mutable int next_ = -1;         // target of the running transition
  mutable float nextTime_ = 0.0f;
  mutable float transitionTime_ = 0.0f;
  mutable float transitionLength_ = 0.0f;
  mutable std::vector<float> values_;  // per parameter; triggers and bools as 0 or 1
  mutable std::vector<std::string> warned_;
  // For scenarios: the current state as of the last change or step.
  mutable std::string stateName_;
  mutable float normalizedTime_ = 0.0f;
  mutable bool inTransition_ = false;
};

}  // namespace kalkan
