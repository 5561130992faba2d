#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Fields.h"

namespace kalkan {

// The state machine an Animator runs, read from its "graph" field as a whole so
// that every name is checked at load:
//
//   "graph": {
//     "states": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Attack", "length": 0.6, "speed": 1}],
//     "defaultState": "Idle",                       (the first state when absent)
//     "parameters": [{"name": "Moving", "type": "bool", "default": false},
//                    {"name": "Speed", "type": "float"}, {"name": "Mode", "type": "int"},
//                    {"name": "Attack", "type": "trigger"}],
//     "transitions": [
//       {"from": "Any", "to": "Attack", "trigger": "Attack", "duration": 0.1},
//       {"from": "Attack", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
//       {"from": "Idle", "to": "Run", "conditions": [{"param": "Moving", "is": true},
//                                                    {"param": "Speed", "greater": 0.1}]}]}
//
// A trigger named by a transition needs no declaration. Conditions: "is" (bool),
// "greater" / "less" (float or int), "equals" / "notEqual" (int). A transition fires
// when all its conditions hold and, with "exitTime", once the source state's normalized
// time has reached it; it needs at least one of the two. "duration" is in seconds.
// "Any" transitions are tried first, then the current state's, in file order; an "Any"
// transition does not re-enter its own target unless "canTransitionToSelf" is true.
enum class AnimParamType { Trigger, Bool, Float, Int };

struct AnimParam {
  std::string name;
  AnimParamType type = AnimParamType::Trigger;
  float defaultValue = 0.0f;  // bools as 0 or 1
};

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
  int param = 0;
  AnimConditionMode mode = AnimConditionMode::If;
  float threshold = 0.0f;
};

struct AnimStateDef {
  std::string name;
  float length = 1.0f;
  float speed = 1.0f;
  bool loop = false;
};

struct AnimTransition {
  static constexpr int kAny = -1;
  int from = kAny;
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float duration = 0.0f;
  bool canTransitionToSelf = false;
};

struct AnimatorGraph {
  std::vector<AnimStateDef> states;
  std::vector<AnimParam> parameters;
  std::vector<AnimTransition> transitions;
  int defaultState = 0;

  bool empty() const { return states.empty(); }
  int stateIndex(std::string_view name) const;
  int paramIndex(std::string_view name) const;
};

template <>
struct FieldTraits<AnimatorGraph> {
  static constexpr const char* kind = "an animator graph ({\"states\", \"defaultState\", \"parameters\", \"transitions\"})";
  static bool read(const Json& v, AnimatorGraph* out, FieldReader& r, std::string& err);
  static Json write(const AnimatorGraph& c);
  static bool empty(const AnimatorGraph& c) { return c.empty(); }
};

}  // namespace kalkan
