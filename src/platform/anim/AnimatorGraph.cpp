/*
 * Reads an AnimatorGraph from scene JSON, checks it and turns names into indices. read() builds a
 * local graph in the order states, parameters, default state, transitions, since the later parts
 * look up names in the earlier ones. The helpers of ControllerReader record faults with their path
 * and keep going, so one load reports them together; the caller's graph is replaced only if there
 * were none. The two index lookups serve both this reader and code that addresses states and
 * parameters by name at run time. write() gives state names, not a full graph.
 */
#include "platform/anim/AnimatorGraph.h"

#include <cmath>

namespace kalkan {

// Returns the first match, or -1. Transitions keep these indices, so reordering or removing states
// after reading would point them at the wrong ones.
int AnimatorGraph::stateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorGraph::paramIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

const char* typeName(AnimParamType t) {
  switch (t) {
    case AnimParamType::Bool: return "bool";
    case AnimParamType::Float: return "float";
    case AnimParamType::Int: return "int";
    default: return "trigger";
  }
}

// Collects every fault with the path inside the graph ("transitions[2].to: ...").
struct ControllerReader {
  FieldReader& r;
  // Empty at the end means the graph is accepted; transitions() also compares its length to see
  // whether a condition failed.
  std::string faults;

  void fault(const std::string& where, const std::string& what) {
    if (!faults.empty()) faults += "; ";
    faults += where + ": " + what;
  }
  bool number(const Json& v, float& out, const std::string& where) {
    std::string e;
    if (FieldTraits<float>::read(v, &out, r, e)) return true;
    fault(where, e);
    return false;
  }
  bool flag(const Json& v, bool& out, const std::string& where) {
    // Just JSON booleans pass: 0, 1 or "true" is a fault and leaves out as it was.
    if (v.is_boolean()) {
      out = v.get<bool>();
      return true;
    }
    fault(where, "expected true or false");
    return false;
  }
  bool name(const Json& v, std::string& out, const std::string& where) {
    if (v.is_string() && !v.get<std::string>().empty()) {
      out = v.get<std::string>();
      return true;
    }
    fault(where, "expected a non-empty name");
    return false;
  }

  void states(const Json& v, AnimatorGraph& c) {
    if (!v.is_array()) return fault("states", "expected an array of states");
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string at = "states[" + std::to_string(i) + "]";
      const Json& s = v[i];
      if (!s.is_object()) {
        fault(at, "expected a state object");
        continue;
      }
      AnimStateDef d;
      bool named = false;
      for (auto it = s.begin(); it != s.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") named = name(it.value(), d.name, at + ".name");
        else if (k == "length") {
          // Written as a negation so that NaN fails as well as 0 and below; play time is divided
          // by this length.
          if (number(it.value(), d.length, at + ".length") && !(d.length > 0.0f))
            fault(at + ".length", "expected a number of seconds above 0");
        } else if (k == "speed") number(it.value(), d.speed, at + ".speed");
        else if (k == "loop") flag(it.value(), d.loop, at + ".loop");
        else fault(at, "unknown key \"" + k + "\" (expected name, length, speed, loop)");
      }
      if (!named) {
        fault(at, "a state needs a \"name\"");
        continue;
      }
      if (c.stateIndex(d.name) >= 0) fault(at + ".name", "a second state named \"" + d.name + "\"");
      // A state with a bad length or speed is still added, so transitions naming it do not raise
      // an extra unknown-state fault; the fault already recorded rejects the whole graph.
      c.states.push_back(std::move(d));
    }
  }

  void parameters(const Json& v, AnimatorGraph& c) {
    if (!v.is_array()) return fault("parameters", "expected an array of parameters");
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string at = "parameters[" + std::to_string(i) + "]";
      const Json& p = v[i];
      if (!p.is_object()) {
        fault(at, "expected a parameter object");
        continue;
      }
      AnimParam d;
      bool named = false, typed = false;
      // The default waits until the loop has seen the other keys, because its reading depends on
      // the type, which may come after it.
      const Json* def = nullptr;
      for (auto it = p.begin(); it != p.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") named = name(it.value(), d.name, at + ".name");
        else if (k == "type") {
          const Json& t = it.value();
          std::string s = t.is_string() ? t.get<std::string>() : "";
          typed = true;
          if (s == "trigger") d.type = AnimParamType::Trigger;
          else if (s == "bool") d.type = AnimParamType::Bool;
          else if (s == "float") d.type = AnimParamType::Float;
          else if (s == "int") d.type = AnimParamType::Int;
          else {
            typed = false;
            fault(at + ".type", "expected \"trigger\", \"bool\", \"float\" or \"int\"");
          }
        } else if (k == "default") def = &it.value();
        else fault(at, "unknown key \"" + k + "\" (expected name, type, default)");
      }
      if (!named || !typed) {
        if (!named) fault(at, "a parameter needs a \"name\"");
        if (!typed && p.find("type") == p.end()) fault(at, "a parameter needs a \"type\"");
        continue;
      }
      if (def) {
        if (d.type == AnimParamType::Trigger) fault(at + ".default", "a trigger has no default");
        else if (d.type == AnimParamType::Bool) {
          bool b = false;
          if (flag(*def, b, at + ".default")) d.defaultValue = b ? 1.0f : 0.0f;
        } else if (number(*def, d.defaultValue, at + ".default") && d.type == AnimParamType::Int) {
          // Int defaults are cut toward zero, 2.9 to 2, matching how the animator's setFloat
          // stores Int values.
          d.defaultValue = std::trunc(d.defaultValue);
        }
      }
      if (c.paramIndex(d.name) >= 0) fault(at + ".name", "a second parameter named \"" + d.name + "\"");
      c.parameters.push_back(std::move(d));
    }
  }

  // The parameter of that name, declared here with `type` when the data left it out.
  int param(AnimatorGraph& c, const std::string& n, AnimParamType type, bool declare, const std::string& where) {
    int i = c.paramIndex(n);
    if (i < 0) {
      // A trigger may be declared by its use in a transition; a condition must name a known
      // parameter, since the type decides which comparisons are allowed.
      if (!declare) {
        fault(where, "unknown parameter \"" + n + "\"");
        return -1;
      }
      // The new parameter goes at the end, so indices already stored stay right: with two
      // declared, it becomes index 2.
      c.parameters.push_back({n, type, 0.0f});
      return static_cast<int>(c.parameters.size()) - 1;
    }
    return i;
  }

  void condition(const Json& v, AnimatorGraph& c, AnimTransition& t, const std::string& at) {
    if (!v.is_object()) return fault(at, "expected a condition object");
    auto p = v.find("param");
    std::string pname;
    if (p == v.end() || !name(*p, pname, at + ".param")) {
      if (p == v.end()) fault(at, "a condition needs a \"param\"");
      return;
    }
    // Exactly two keys, so a condition makes one comparison; a range such as 1 to 5 takes two
    // entries, greater 1 and less 5, which must both hold.
    if (v.size() != 2) return fault(at, "expected \"param\" and one of \"is\", \"greater\", \"less\", \"equals\", \"notEqual\"");
    int pi = param(c, pname, AnimParamType::Bool, false, at + ".param");
    if (pi < 0) return;
    // This reference stays valid because nothing below adds to c.parameters.
    const AnimParam& par = c.parameters[static_cast<std::size_t>(pi)];
    AnimCondition cond;
    cond.param = pi;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string& k = it.key();
      if (k == "param") continue;
      bool numeric = par.type == AnimParamType::Float || par.type == AnimParamType::Int;
      if (k == "is") {
        // A trigger is refused here as well: it is tested through the transition's "trigger" key.
        if (par.type != AnimParamType::Bool) return fault(at + ".is", "\"" + pname + "\" is a " + typeName(par.type) + ", not a bool");
        bool b = false;
        if (!flag(it.value(), b, at + ".is")) return;
        cond.mode = b ? AnimConditionMode::If : AnimConditionMode::IfNot;
      } else if (k == "greater" || k == "less" || k == "equals" || k == "notEqual") {
        if (!numeric) return fault(at + "." + k, "\"" + pname + "\" is a " + typeName(par.type) + ", not a number");
        // Int values are whole, so an exact match is meaningful; a float that builds up in steps
        // may miss its mark by a rounding error.
        if ((k == "equals" || k == "notEqual") && par.type != AnimParamType::Int)
          return fault(at + "." + k, "\"" + pname + "\" is a float: compare it with greater or less");
        if (!number(it.value(), cond.threshold, at + "." + k)) return;
        cond.mode = k == "greater" ? AnimConditionMode::Greater
                    : k == "less"  ? AnimConditionMode::Less
                    : k == "equals" ? AnimConditionMode::Equals
                                    : AnimConditionMode::NotEqual;
      } else {
        return fault(at, "unknown key \"" + k + "\"");
      }
    }
    t.conditions.push_back(cond);
  }

  void transitions(const Json& v, AnimatorGraph& c) {
    if (!v.is_array()) return fault("transitions", "expected an array of transitions");
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string at = "transitions[" + std::to_string(i) + "]";
      const Json& j = v[i];
      if (!j.is_object()) {
        fault(at, "expected a transition object");
        continue;
      }
      AnimTransition t;
      bool hasFrom = false, hasTo = false, ok = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        std::string n;
        if (k == "from" || k == "to") {
          if (!name(x, n, at + "." + k)) {
            ok = false;
            continue;
          }
          // "Any" is tested before the states, so as a source it means the wildcard even if a
          // state has that name; as "to" it is looked up like other state names.
          if (k == "from" && n == "Any") {
            t.from = AnimTransition::kAny;
            hasFrom = true;
            continue;
          }
          int s = c.stateIndex(n);
          if (s < 0) {
            fault(at + "." + k, "unknown state \"" + n + "\"");
            ok = false;
            continue;
          }
          (k == "from" ? t.from : t.to) = s;
          (k == "from" ? hasFrom : hasTo) = true;
        } else if (k == "trigger") {
          if (!name(x, n, at + ".trigger")) {
            ok = false;
            continue;
          }
          // With declare set the result is never -1, so it can be used as an index right away. An
          // undeclared name becomes a Trigger; one declared as another type is caught next.
          int p = param(c, n, AnimParamType::Trigger, true, at + ".trigger");
          if (c.parameters[static_cast<std::size_t>(p)].type != AnimParamType::Trigger) {
            fault(at + ".trigger", "\"" + n + "\" is a " + typeName(c.parameters[static_cast<std::size_t>(p)].type) +
                                       ", not a trigger");
            ok = false;
            continue;
          }
          // Stored as a plain condition, so the trigger and the entries of "conditions" must hold
          // together, whichever key comes first.
          t.conditions.push_back({p, AnimConditionMode::If, 0.0f});
        } else if (k == "conditions") {
          if (!x.is_array()) {
            fault(at + ".conditions", "expected an array of conditions");
            ok = false;
            continue;
          }
          // condition() returns nothing; a longer fault text is the sign that an entry failed.
          std::size_t before = faults.size();
          for (std::size_t ci = 0; ci < x.size(); ++ci)
            condition(x[ci], c, t, at + ".conditions[" + std::to_string(ci) + "]");
          ok = ok && faults.size() == before;
        } else if (k == "exitTime") {
          t.hasExitTime = number(x, t.exitTime, at + ".exitTime");
          // Values above 1 are allowed and count loops: 2.5 is the middle of the third.
          if (t.hasExitTime && t.exitTime < 0.0f) {
            fault(at + ".exitTime", "expected a normalized time of 0 or more");
            ok = false;
          }
        } else if (k == "duration") {
          // 0 is allowed and makes the animator switch at once, without blending.
          if (number(x, t.duration, at + ".duration") && t.duration < 0.0f) {
            fault(at + ".duration", "expected seconds, 0 or more");
            ok = false;
          }
        } else if (k == "canTransitionToSelf") {
          // flag() stands left of && so that its fault is recorded even if ok is already false.
          ok = flag(x, t.canTransitionToSelf, at + ".canTransitionToSelf") && ok;
        } else {
          fault(at, "unknown key \"" + k + "\" (expected from, to, trigger, conditions, exitTime, duration, "
                    "canTransitionToSelf)");
          ok = false;
        }
      }
      // find() tells a missing key from a bad one, which has its own fault already.
      if (!hasFrom && j.find("from") == j.end()) fault(at, "a transition needs \"from\" (a state or \"Any\")");
      if (!hasTo && j.find("to") == j.end()) fault(at, "a transition needs \"to\"");
      if (!ok || !hasFrom || !hasTo) continue;
      // With nothing to wait for, such a transition would be ready on every step and leave its
      // source state at once.
      if (t.conditions.empty() && !t.hasExitTime) {
        fault(at, "a transition needs a trigger, a condition or an exit time");
        continue;
      }
      // List order matters: among ready transitions from the same source, the earlier one fires.
      c.transitions.push_back(std::move(t));
    }
  }
};

}  // namespace

// JSON null gives an empty graph. out may be null, in which case the data is only checked.
bool FieldTraits<AnimatorGraph>::read(const Json& v, AnimatorGraph* out, FieldReader& r, std::string& err) {
  if (v.is_null()) {
    if (out) *out = {};
    return true;
  }
  if (!v.is_object()) {
    err = std::string("expected ") + kind;
    return false;
  }
  ControllerReader cr{r, {}};
  AnimatorGraph c;
  // States first and parameters second, whatever the key order: transitions name both.
  if (auto s = v.find("states"); s != v.end()) cr.states(*s, c);
  else cr.fault("states", "a graph needs its states");
  if (auto p = v.find("parameters"); p != v.end()) cr.parameters(*p, c);
  if (auto d = v.find("defaultState"); d != v.end()) {
    std::string n;
    if (cr.name(*d, n, "defaultState")) {
      c.defaultState = c.stateIndex(n);
      if (c.defaultState < 0) {
        cr.fault("defaultState", "unknown state \"" + n + "\"");
        c.defaultState = 0;
      }
    }
  }
  if (auto t = v.find("transitions"); t != v.end()) cr.transitions(*t, c);
  // A misspelt top-level key, such as "transition", becomes a fault here instead of a part that is
  // silently absent.
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    if (k != "states" && k != "parameters" && k != "defaultState" && k != "transitions")
      cr.fault(k, "unknown key (expected states, defaultState, parameters, transitions)");
  }
  if (!cr.faults.empty()) {
    err = cr.faults;
    return false;
  }
  // Moved out only now, so a failed read leaves the caller's graph as it was.
  if (out) *out = std::move(c);
  return true;
}

// A summary rather than a copy: states come out as bare names, while read() accepts only state
// objects.
Json FieldTraits<AnimatorGraph>::write(const AnimatorGraph& c) {
  Json states = Json::array();
  for (const auto& s : c.states) states.push_back(s.name);
  Json out{{"states", states}};
  if (const AnimStateDef* d = at(c.states, c.defaultState)) out["defaultState"] = d->name;
  return out;
}

}  // namespace kalkan
