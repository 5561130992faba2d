/*
 * Runs a state machine over an AnimatorGraph: the setters put parameter values in, advance() moves
 * time and fires transitions, and snapshots come out. States and parameters are handled as indices
 * into the graph, with -1 for none, and parameter values of all types are kept as floats in
 * values_. Setters and queries go through bind(), so the first use sets the defaults even from a
 * const getter, which is why the playing state is mutable. readout() then refreshes the fields
 * that describe() exposes as state.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimTypes.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"

namespace kalkan {

namespace {
// Float steps can add up to a hair less than their target; with this slack 0.7499995 passes an
// exit time of 0.75.
constexpr float kTimeSlack = 1e-6f;
}  // namespace

void Animator::describe(Describer<Animator>& d) {
  d.field("graph", &Animator::graph)
      .field("speed", &Animator::speed)
      .state("stateName", &Animator::stateName_)
      .state("normalizedTime", &Animator::normalizedTime_)
      .state("inTransition", &Animator::inTransition_)
      .op("setTrigger", &Animator::setTriggerOp)
      .op("resetTrigger", &Animator::resetTriggerOp)
      .op("play", &Animator::playOp)
      .op("rebind", &Animator::rebind);
}

void Animator::bind() const {
  if (bound_) return;
  bound_ = true;
  // One slot per parameter in graph order, so a graph whose parameters change needs rebind()
  // before these indices are used again.
  values_.assign(graph.parameters.size(), 0.0f);
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = finiteOr(graph.parameters[i].defaultValue);
  next_ = -1;
  inTransition_ = false;
  // A default state out of range is clamped, so 7 with three states gives 2; an empty graph gives
  // -1, which makes advance() return early.
  enter(graph.states.empty() ? -1 : std::clamp(graph.defaultState, 0, int(graph.states.size()) - 1));
}

void Animator::enter(int state) const {
  current_ = state;
  time_ = 0.0f;
  readout();
}

void Animator::readout() const {
  const AnimStateDef* s = at(graph.states, current_);
  if (s) {
    if (stateName_ != s->name) stateName_ = s->name;
  } else {
    stateName_.clear();
  }
  normalizedTime_ = s ? safeDiv(time_, s->length) : 0.0f;
  inTransition_ = next_ >= 0;
}

void Animator::rebind() {
  bound_ = false;
  bind();
}

void Animator::setGraph(AnimatorGraph c) {
  graph = std::move(c);
  rebind();
}

int Animator::param(std::string_view name, AnimParamType type, bool warn) const {
  bind();
  int i = graph.paramIndex(name);
  const AnimParam* p = at(graph.parameters, i);
  // Float and Int parameters answer to each other's setters and getters; Trigger and Bool need an
  // exact match.
  bool numeric = type == AnimParamType::Float || type == AnimParamType::Int;
  bool fits = p && (p->type == type ||
                    (numeric && (p->type == AnimParamType::Float || p->type == AnimParamType::Int)));
  if (fits) return i;
  if (warn) {
    std::string key = std::string(name);
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
      warned_.push_back(key);
      refuse(p ? "parameter \"" + key + "\" is of another type" : "no parameter \"" + key + "\"");
    }
  }
  return -1;
}

void Animator::setTrigger(std::string_view name) {
  if (int i = param(name, AnimParamType::Trigger, true); i >= 0) values_[static_cast<std::size_t>(i)] = 1.0f;
}
void Animator::resetTrigger(std::string_view name) {
  if (int i = param(name, AnimParamType::Trigger, true); i >= 0) values_[static_cast<std::size_t>(i)] = 0.0f;
}
bool Animator::getTrigger(std::string_view name) const {
  int i = param(name, AnimParamType::Trigger, false);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}
void Animator::setBool(std::string_view name, bool value) {
  if (int i = param(name, AnimParamType::Bool, true); i >= 0) values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
bool Animator::getBool(std::string_view name) const {
  int i = param(name, AnimParamType::Bool, true);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}
void Animator::setFloat(std::string_view name, float value) {
  int i = param(name, AnimParamType::Float, true);
  if (i < 0 || !std::isfinite(value)) return;
  // Int values stay whole whichever setter is used: 2.9 is stored as 2 and -2.9 as -2.
  if (graph.parameters[static_cast<std::size_t>(i)].type == AnimParamType::Int) value = std::trunc(value);
  values_[static_cast<std::size_t>(i)] = value;
}
float Animator::getFloat(std::string_view name) const {
  int i = param(name, AnimParamType::Float, true);
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}
void Animator::setInteger(std::string_view name, int value) {
  if (int i = param(name, AnimParamType::Int, true); i >= 0) values_[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
int Animator::getInteger(std::string_view name) const {
  int i = param(name, AnimParamType::Int, true);
  return i >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(i)]) : 0;
}

bool Animator::play(std::string_view state) {
  bind();
  int s = graph.stateIndex(state);
  if (s < 0) {
    // The prefix keeps a missing state and a missing parameter of the same name from sharing one
    // warning.
    std::string key = "state:" + std::string(state);
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
      warned_.push_back(key);
      refuse("no state \"" + std::string(state) + "\"");
    }
    return false;
  }
  if (next_ == s) {
    // The target of the running transition is playing already: it takes over at its time.
    current_ = s;
    time_ = nextTime_;
  } else if (current_ != s) {
    time_ = 0.0f;
    current_ = s;
  }
  // Ends a running transition in all three cases; if the state asked for was its source, that
  // state goes on from its own time.
  next_ = -1;
  readout();
  return true;
}

AnimatorSnapshot Animator::info(int state, float time) const {
  const AnimStateDef* s = at(graph.states, state);
  if (!s) return {};
  return {s->name, safeDiv(time, s->length), s->length, s->loop};
}

AnimatorSnapshot Animator::currentState(int layer) const {
  if (layer != 0) return {};
  bind();
  return info(current_, time_);
}

AnimatorSnapshot Animator::nextState(int layer) const {
  if (layer != 0) return {};
  bind();
  return next_ >= 0 ? info(next_, nextTime_) : AnimatorSnapshot{};
}

bool Animator::blending(int layer) const {
  if (layer != 0) return false;
  bind();
  return next_ >= 0;
}

bool Animator::holds(const AnimCondition& c) const {
  float v = values_[static_cast<std::size_t>(c.param)];
  switch (c.mode) {
    case AnimConditionMode::If: return v != 0.0f;
    case AnimConditionMode::IfNot: return v == 0.0f;
    case AnimConditionMode::Greater: return v > c.threshold;
    case AnimConditionMode::Less: return v < c.threshold;
    case AnimConditionMode::Equals: return v == c.threshold;
    case AnimConditionMode::NotEqual: return v != c.threshold;
  }
  return false;
}

// Fires the first ready transition in graph order within a pass and stops there, so list order is
// priority. current_ must be a valid state index.
bool Animator::tryTransitions() {
  const AnimStateDef& here = graph.states[static_cast<std::size_t>(current_)];
  // Time is not wrapped at the end of a loop, so an exit time of 0.75 stays passed: a trigger set
  // at 1.1 fires on the next step, not at 1.75.
  const float nt = safeDiv(time_, here.length);
  auto fire = [&](const AnimTransition& t) {
    // Triggers are used up when the transition starts; a bool or a number keeps its value and can
    // fire again.
    for (const auto& c : t.conditions)
      if (graph.parameters[static_cast<std::size_t>(c.param)].type == AnimParamType::Trigger)
        values_[static_cast<std::size_t>(c.param)] = 0.0f;
    if (t.duration <= 0.0f) {
      enter(t.to);
      return;
    }
    next_ = t.to;
    nextTime_ = 0.0f;
    transitionTime_ = 0.0f;
    transitionLength_ = t.duration;
  };
  auto ready = [&](const AnimTransition& t) {
    if (t.hasExitTime && nt + kTimeSlack < t.exitTime) return false;
    return std::all_of(t.conditions.begin(), t.conditions.end(), [&](const AnimCondition& c) { return holds(c); });
  };
  // "Any" transitions come first, then the current state's own.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : graph.transitions) {
      // Without the self check, an "Any" transition on a bool that stays true would keep
      // restarting its own target.
      bool mine = pass == 0 ? t.from == AnimTransition::kAny && (t.to != current_ || t.canTransitionToSelf)
                            : t.from == current_;
      if (mine && ready(t)) {
        fire(t);
        return true;
      }
    }
  }
  return false;
}

void Animator::onActivate() {
  engine().module<AnimationStage>().members.join(*this, stageSlot_,
                                                 [](Component& c) { static_cast<Animator&>(c).advance(); });
}

void Animator::onDeactivate() { engine().module<AnimationStage>().members.leave(stageSlot_); }

void Animator::advance() {
  bind();
  if (current_ < 0) return;
  const float dt = deltaTime() * finiteOr(speed, 1.0f);
  // Written as a negation so that NaN stops here too. While time is paused or the speed is 0,
  // transitions are not checked either, so triggers wait.
  if (!(dt > 0.0f)) return;
  auto advance = [&](int state, float& t) {
    t = std::max(0.0f, finiteOr(t + dt * graph.states[static_cast<std::size_t>(state)].speed));
  };
  advance(current_, time_);
  if (next_ >= 0) {
    advance(next_, nextTime_);
    // The transition clock ignores the states' own speeds. With a duration of 0.25 and steps of
    // 0.1 it ends on the third step, and a target of speed 1 takes over at 0.3.
    transitionTime_ += dt;
    if (transitionTime_ + kTimeSlack < transitionLength_) {
      readout();
      return;
    }
    current_ = next_;
    time_ = nextTime_;
    next_ = -1;
  }
  // Also reached on the step that ends a transition, so a trigger set meanwhile can fire now from
  // the new state.
  tryTransitions();
  readout();
}

}  // namespace kalkan
