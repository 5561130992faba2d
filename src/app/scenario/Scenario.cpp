/*
 * Checks a JSON scenario and plays it in a game session, comparing the state it reaches with what
 * the scenario expects. runScenario opens the session first, because parseScenario checks names
 * against that session's types and content, and then hands the time-sorted steps to a Runner. The
 * loop plays one frame, then runs the steps whose time that frame has reached. Runner reads step
 * values without testing their shape again, so a new action or expectation needs its check as well
 * as its execution. A failed expectation is printed and counted and the run goes on; a differing
 * fingerprint stops it.
 */
#include "app/scenario/Scenario.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "settings/Dil.h"
#include "platform/load/SceneLoader.h"
#include "app/pilot/Autopilot.h"
#include "app/scenario/Fingerprint.h"
#include "app/scenario/Recorder.h"
#include "app/pilot/LevelGoal.h"
#include "app/pilot/LevelWatch.h"
#include "app/WindowModule.h"
#include "platform/ui/Layout.h"
#include "platform/input/Input.h"
#include "platform/reflect/ObjectRef.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/scene/Screen.h"
#include "platform/scene/TreeWalk.h"

namespace kalkan {

namespace {

// One entry of "steps". The index is its place in the file, kept because the steps are sorted by
// time afterwards and messages must still point at the entry the writer sees.
struct Step {
  double at = 0;
  std::size_t index = 0;
  std::string action;  // the one action key of the step
  Json data;           // the whole step
};

// What parseScenario hands to the run. Of `scene` and `inlineScene` one is set, since the check
// demands exactly one source; runScenario tells them apart by whether inlineScene is null. It is
// filled in even when errors were found, so it may be played only after parseScenario returned
// true.
struct Parsed {
  std::string name;
  Json device = Json::object();
  Json save = Json::object();
  std::string scene;                        // from the content
  std::shared_ptr<SceneSpec> inlineScene;   // or written inline
  std::vector<Step> steps;
  double until = 0;
  bool autopilot = false;  // at the controls from before the first frame
};

// A file name for a screenshot that stays inside its folder: a bare name ending in
// ".png", without folder parts. Empty when the name is refused.
std::string screenshotName(const std::string& name) {
  // Five characters are the least that leave one before ".png". Separators such as '/' fall to the
  // character test below, and the ban on a leading dot refuses names such as "..png".
  if (name.size() < 5 || name.size() > 200 || name.compare(name.size() - 4, 4, ".png") != 0) return {};
  if (name.front() == '.') return {};
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return {};
  return name;
}

// A run is as long as `--for` allows, a day of game time.
constexpr double kMaxSeconds = 86400.0;

// The actions a step may name. parseScenario refuses names outside this set, checkStep tests the
// value, and Runner::run carries it out, so a new action has to be added in all three places.
const std::set<std::string> kActions = {"tap",       "call",    "press",    "release",     "joystick", "move",
                                        "online",    "key",     "autopilot", "expect",     "kill",     "set",
                                        "screenshot", "keyDown", "keyUp",    "touch",      "pointerDown", "drag",
                                        "pointerUp", "screen",  "fingerprint"};
// The keys an "expect" may hold. "tolerance" compares nothing itself: it sets how far numbers may
// be off for the other keys of the same object.
const std::set<std::string> kExpectKeys = {"scene", "timeScale", "active", "text", "field", "scale", "position",
                                           "saved", "committed", "log", "analytics", "ads", "notLog",
                                           "notAnalytics", "notAds", "count", "enabled", "exists", "buttons",
                                           "tolerance"};

// "path#Type.member" or "#Type.static".
struct MemberRef {
  // An empty path means a static field of the type; otherwise the member belongs to a component on
  // the object at that path.
  std::string path, type, member;
};
// Takes the text apart without looking anything up: "Zone#CaptureSystem.captured" gives the path
// "Zone", the type "CaptureSystem" and the member "captured". An empty path is allowed, an empty
// type or member is not, and on failure `out` keeps what it held.
bool splitMember(const std::string& s, MemberRef& out) {
  const ObjectRef r = parseRef(s);
  if (!r.hasMember || r.type.empty() || r.member.empty()) return false;
  out = {std::string(r.path), std::string(r.type), std::string(r.member)};
  return true;
}

// A whole number within [lo, hi], whatever its JSON spelling (1e12 and 4294967297 are not ints).
bool isIntIn(const Json& v, long long lo, long long hi) {
  // Unsigned values come first because the library also counts them as integers, and reading one
  // above the signed range as long long would wrap: 18446744073709551615 would become -1 and pass
  // as a 32-bit integer. A number written with a fraction or exponent, even 5.0, is no integer
  // here and falls through to false.
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    return hi >= 0 && u <= static_cast<std::uint64_t>(hi) && (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
  }
  if (v.is_number_integer()) return v.get<long long>() >= lo && v.get<long long>() <= hi;
  return false;
}
bool isInt32(const Json& v) { return isIntIn(v, INT32_MIN, INT32_MAX); }
// The bound matters because these values are later read as float: 1e39 is a finite double but lies
// outside what a float can hold.
bool isFloat32(const Json& v) {
  return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= FLT_MAX;
}
bool isSecondsIn(const Json& v, double hi) {
  return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 && v.get<double>() <= hi;
}
bool isVec2(const Json& v) { return v.is_array() && v.size() == 2 && isFloat32(v[0]) && isFloat32(v[1]); }
bool isVec3(const Json& v) {
  return v.is_array() && v.size() == 3 && isFloat32(v[0]) && isFloat32(v[1]) && isFloat32(v[2]);
}
std::string shown(const std::string& s) { return printable(s); }

// {"oneOf": [...]}: any of the listed values will do.
bool isOneOf(const Json& v) { return v.is_object() && v.size() == 1 && v.contains("oneOf"); }

// A stored value: a number, {"protected": integer} (with "tampered": true for one that fails
// its check), or, in expectations, null for absence.
bool isSaveValue(const Json& x, bool expectation) {
  // Null stands for absence, which can be expected but not stored.
  if (expectation && x.is_null()) return true;
  // Integers are decided here, before the general number test: one outside 32 bits is refused
  // rather than accepted as a float.
  if (x.is_number_integer()) return isInt32(x);
  if (x.is_number()) return isFloat32(x);
  if (!x.is_object() || !x.contains("protected")) return false;
  for (auto it = x.begin(); it != x.end(); ++it)
    if (it.key() != "protected" && it.key() != "tampered") return false;
  // A starting save may write "tampered" only as true, because applySave looks at whether the key
  // is there and not at its value.
  if (x.contains("tampered") && !(x["tampered"].is_boolean() && (expectation || x["tampered"].get<bool>())))
    return false;
  const Json& p = x["protected"];
  // In an expectation {"protected": null} says that the key has no valid protected value. A
  // starting save needs the integer.
  return isInt32(p) || (expectation && p.is_null() && !x.contains("tampered"));
}

// Collects the errors of one scenario instead of stopping at the first, and holds what later
// checks need: the known object paths and the digests built up so far. It keeps a reference to the
// content, which must outlive it.
class Checker {
 public:
  Checker(const std::string& file, const Content& content) : file_(file), content_(content) {}
  std::vector<std::string> errors;
  // The recorded digests as of the fingerprint step checked last.
  std::vector<std::string> digests;
  const TypeRegistry& types() const { return content_.types(); }

  void error(const std::string& where, const std::string& what) {
    errors.push_back(shown(file_) + ": " + shown(where) + ": " + what);
  }

  // Paths are checked against the scene's own objects and the roots of templates and
  // resources (objects that appear later in the run).
  void indexScene(const std::vector<ObjectSpec>& objs) {
    // The scene's objects are indexed by full path, templates and resources by root name only.
    // Until this has run checkPath accepts everything, so a scene that could not be loaded does
    // not add an error for each path used in the steps.
    for (const auto& o : objs) index(o);
    for (const auto& t : content_.templateNames()) roots_.insert(t);
    for (const auto& t : content_.resourceNames()) roots_.insert(t);
    checkPaths_ = true;
  }
  void checkPath(const std::string& where, const std::string& path) {
    if (!checkPaths_ || paths_.count(path)) return;
    auto slash = path.find('/');
    // Only the first segment is compared: with a template named "Enemy", the path "Enemy/Gun"
    // passes whether or not the template has such a child. Without a slash, find returns npos and
    // substr gives the whole path.
    if (roots_.count(path.substr(0, slash))) return;
    // A run may move on to other scenes of the content: their objects count too.
    if (content_.scenePaths().count(path)) return;
    error(where, "no object at path \"" + shown(path) + "\"");
  }
  const TypeInfo* checkType(const std::string& where, const std::string& name) {
    const TypeInfo* t = content_.types().find(std::string_view(name));
    if (!t) error(where, "unknown component type \"" + shown(name) + "\"");
    return t;
  }
  // "path#Type" (a component on an object).
  void checkComponent(const std::string& where, const std::string& ref) {
    const ObjectRef r = parseRef(ref);
    if (!r.hasType || r.path.empty() || r.type.empty()) {
      error(where, "\"" + shown(ref) + "\": expected path#Type");
      return;
    }
    checkType(where, std::string(r.type));
    checkPath(where, std::string(r.path));
  }
  // Field is for reading, of a component or a static; Op is for calling an operation; Settable is
  // for statics that have a setter.
  enum class Member { Field, Op, Settable };
  // Looks the member up on the named type and reports what is wrong. The result is untyped because
  // the kinds are described by different structs: for Op it points to an OpInfo, which checkStep
  // casts back to learn the argument's kind.
  const void* checkMember(const std::string& where, const std::string& ref, Member kind) {
    MemberRef m;
    const char* want = kind == Member::Op ? "Operation" : "field";
    if (!splitMember(ref, m)) {
      error(where, "\"" + shown(ref) + "\": expected path#Type." + want);
      return nullptr;
    }
    const TypeInfo* t = checkType(where, m.type);
    if (!t) return nullptr;
    const void* found = nullptr;
    if (kind == Member::Op) {
      found = t->op(m.member);
      if (!found) error(where, "unknown operation \"" + shown(m.member) + "\" of " + m.type);
    } else if (m.path.empty()) {
      const StaticFieldInfo* f = t->staticField(m.member);
      found = f;
      if (!f) error(where, "unknown static field \"" + shown(m.member) + "\" of " + m.type);
      else if (kind == Member::Settable && !f->set) error(where, "static field \"" + shown(m.member) + "\" is constant");
    } else {
      found = t->field(m.member);
      if (!found) error(where, "unknown field \"" + shown(m.member) + "\" of " + m.type);
      else if (kind == Member::Settable) error(where, "\"set\" takes static fields (\"#Type.field\")");
    }
    // A wrong path is reported as well, but the member found is still returned, so that a call's
    // argument gets checked in the same pass.
    if (!m.path.empty()) checkPath(where, m.path);
    return found;
  }

 private:
  void index(const ObjectSpec& o) {
    // walkTree hands over each object of the tree together with its path, so children are indexed
    // along with their parents.
    walkTree(o, [this](const ObjectSpec&, const std::string& p) { paths_.insert(p); });
  }
  std::string file_;
  const Content& content_;
  std::set<std::string> paths_;
  std::set<std::string> roots_;
  bool checkPaths_ = false;
};

// Refuses every reference: what is left are plain values (statics are numbers, flags, texts).
class PlainValues : public FieldReader {
 public:
  using FieldReader::FieldReader;
  // The same reader serves the check and the run; the two differ in the `apply` flag they pass to
  // the field's setter.
  bool validating() const override { return true; }
  bool object(std::string_view, SceneObject*&, std::string& err) override { return refuse(err); }
  bool component(std::string_view, const TypeInfo&, Component*&, const TypeInfo*&, std::string& err) override {
    return refuse(err);
  }
  bool templ(std::string_view, Template&, std::string& err) override { return refuse(err); }
  bool picture(std::string_view, std::string& err) override { return refuse(err); }
  bool clip(std::string_view, std::string& err) override { return refuse(err); }
  bool material(std::string_view, std::string& err) override { return refuse(err); }

 private:
  static bool refuse(std::string& err) {
    err = "references cannot be set from a scenario";
    return false;
  }
};

// A value, or {"oneOf": [values]}, each alternative passing `ok`.
void checkValue(Checker& c, const std::string& where, const Json& v, const std::function<bool(const Json&)>& ok,
                const std::string& expected) {
  // The list must hold at least one value, as an empty one could not match anything, and an
  // alternative may not be another "oneOf". The first bad alternative ends the check, so one list
  // gives at most one error.
  if (isOneOf(v)) {
    const Json& list = v["oneOf"];
    if (!list.is_array() || list.empty()) {
      c.error(where, "\"oneOf\" takes a non-empty array of values");
      return;
    }
    for (const auto& alt : list)
      if (isOneOf(alt) || !ok(alt)) {
        c.error(where, "expected " + expected + " in \"oneOf\", found " + shown(alt.dump()));
        return;
      }
    return;
  }
  if (!ok(v)) c.error(where, "expected " + expected);
}

bool isStringList(const Json& v) {
  if (!v.is_array()) return false;
  for (const auto& x : v)
    if (!x.is_string()) return false;
  return true;
}

void checkExpect(const Json& e, const std::string& where, Checker& c, bool afterKill) {
  // Checks the shape of each expectation and the names it uses, so that a misspelt path or field
  // is reported before anything runs instead of as a failed comparison.
  if (!e.is_object()) {
    c.error(where, "\"expect\" must be an object");
    return;
  }
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    std::string w = where + ": expect." + k;
    if (!kExpectKeys.count(k)) {
      c.error(w, "unknown expectation");
      continue;
    }
    // A kill ends the session, so live state such as a scene or a text can no longer be asked for.
    // "tolerance" stays allowed because it only tunes how "committed" is compared.
    if (afterKill && k != "committed" && k != "tolerance") {
      c.error(w, "after a kill only \"committed\" can be read");
      continue;
    }
    // Shared by the expectations that map names to wanted values. It passes on the full place of
    // each entry, such as "steps[3]: expect.active.Menu", for the error text.
    auto eachKey = [&](const char* shape, auto&& perKey) {
      if (!v.is_object()) {
        c.error(w, std::string("expected ") + shape);
        return;
      }
      for (auto p = v.begin(); p != v.end(); ++p) perKey(w + "." + p.key(), p.key(), p.value());
    };
    if (k == "scene") checkValue(c, w, v, [](const Json& x) { return x.is_string(); }, "a scene name");
    else if (k == "timeScale") checkValue(c, w, v, isFloat32, "a number");
    else if (k == "tolerance") { if (!isFloat32(v) || v.get<double>() < 0) c.error(w, "expected a non-negative number"); }
    else if (k == "active" || k == "exists") {
      eachKey("{path: true or false}", [&](const std::string& pw, const std::string& path, const Json& x) {
        if (k == "active") c.checkPath(pw, path);  // what may not exist is not checked
        checkValue(c, pw, x, [](const Json& y) { return y.is_boolean(); }, "true or false");
      });
    } else if (k == "text") {
      eachKey("{path: text}", [&](const std::string& pw, const std::string& path, const Json& x) {
        c.checkPath(pw, path);
        checkValue(c, pw, x, [](const Json& y) { return y.is_string(); }, "a text");
      });
    } else if (k == "position" || k == "scale") {
      eachKey("{path: [x, y, z]}", [&](const std::string& pw, const std::string& path, const Json& x) {
        c.checkPath(pw, path);
        checkValue(c, pw, x, isVec3, "[x, y, z]");
      });
    } else if (k == "field") {
      eachKey("{\"path#Type.field\": value}", [&](const std::string& pw, const std::string& ref, const Json& x) {
        c.checkMember(pw, ref, Checker::Member::Field);
        // Any JSON value passes, since the field's type is not compared here. A value of the wrong
        // type shows up during the run as an expectation that does not match.
        checkValue(c, pw, x, [](const Json&) { return true; }, "a value");
      });
    } else if (k == "enabled") {
      eachKey("{\"path#Type\": true or false}", [&](const std::string& pw, const std::string& ref, const Json& x) {
        c.checkComponent(pw, ref);
        checkValue(c, pw, x, [](const Json& y) { return y.is_boolean(); }, "true or false");
      });
    } else if (k == "buttons") {
      eachKey("{button: true or false}", [&](const std::string& pw, const std::string& name, const Json& x) {
        if (name.empty()) c.error(pw, "a button needs a name");
        checkValue(c, pw, x, [](const Json& y) { return y.is_boolean(); }, "true or false");
      });
    } else if (k == "saved" || k == "committed") {
      eachKey("{key: value}", [&](const std::string& pw, const std::string&, const Json& x) {
        checkValue(c, pw, x, [](const Json& y) { return isSaveValue(y, true); },
                   "a 32-bit number, {\"protected\": integer} (with \"tampered\": true for one that fails its "
                   "check) or null (absent)");
      });
    } else if (k == "log" || k == "analytics" || k == "ads" || k == "notLog" || k == "notAnalytics" ||
               k == "notAds") {
      // These lists take plain texts: "oneOf" is not accepted in them, as the run reads each entry
      // directly as a string.
      if (!isStringList(v)) c.error(w, "expected an array of strings");
    } else if (k == "count") {
      if (!v.is_object()) {
        c.error(w, "expected {\"log\"|\"analytics\"|\"ads\": {name: count}}");
        continue;
      }
      // Two levels deep, the record and then the name: {"log": {"saved": 2}} wants that line
      // twice. Each count may also be a "oneOf" of counts.
      for (auto p = v.begin(); p != v.end(); ++p) {
        const std::string pw = w + "." + p.key();
        if (p.key() != "log" && p.key() != "analytics" && p.key() != "ads") c.error(pw, "unknown record (log, analytics, ads)");
        else if (!p.value().is_object()) c.error(pw, "expected {name: count}");
        else
          for (auto n = p.value().begin(); n != p.value().end(); ++n)
            checkValue(c, pw + "." + n.key(), n.value(), [](const Json& y) { return isIntIn(y, 0, INT32_MAX); },
                       "a count");
      }
    }
  }
}

// What the step's value must be, by action; the call's argument is checked against the
// operation it goes to.
void checkStep(const Step& st, const std::string& where, Checker& c, bool afterKill) {
  // Tests one step's value. It must be called in the order the steps will run, because
  // fingerprints build on earlier ones and `afterKill` depends on what came before.
  const Json& s = st.data;
  const Json& v = s[st.action];
  const std::string w = where + "." + st.action;
  const std::string& a = st.action;
  if (afterKill && a != "expect") {
    c.error(w, "nothing runs after a kill; only expectations on \"committed\" may follow");
    return;
  }
  if (a == "tap") {
    if (!v.is_string()) c.error(w, "expected an object path");
    else c.checkPath(w, v.get<std::string>());
    if (s.contains("point") && !isVec2(s["point"])) c.error(where + ".point", "expected [x, y] in screen pixels");
  } else if (a == "keyDown" || a == "keyUp") {
    if (!v.is_string() || v.get<std::string>().empty()) c.error(w, "expected a key name");
  } else if (a == "touch") {
    // ["began"|"moved", finger, x, y] or ["ended"|"canceled", finger].
    const bool ok = v.is_array() && !v.empty() && v[0].is_string() && v.size() >= 2 && isIntIn(v[1], 0, 1000);
    // The phase is read only when the common part is right and stays empty otherwise, which then
    // matches neither group. ["began", 0, 120, 300] passes; ["ended", 0, 120, 300] does not, since
    // a lift carries no position.
    const std::string phase = ok ? v[0].get<std::string>() : "";
    const bool moves = phase == "began" || phase == "moved", lifts = phase == "ended" || phase == "canceled";
    if (!ok || !(moves || lifts) || (moves && !(v.size() == 4 && isFloat32(v[2]) && isFloat32(v[3]))) ||
        (lifts && v.size() != 2))
      c.error(w, "expected [\"began\" or \"moved\", finger, x, y] or [\"ended\" or \"canceled\", finger]");
  } else if (a == "pointerDown") {
    // Null is a valid value here and means a press that hits no object, so it must be told apart
    // from a path that names nothing.
    if (v.is_string()) c.checkPath(w, v.get<std::string>());
    else if (!v.is_null()) c.error(w, "expected an object path, or null for a press on nothing");
  } else if (a == "drag") {
    if (!isVec2(v)) c.error(w, "expected [dx, dy] in screen pixels");
  } else if (a == "pointerUp") {
    if (v != Json(true)) c.error(w, "expected true");
  } else if (a == "screen") {
    if (!v.is_array() || v.size() != 2 || !isIntIn(v[0], 1, 100000) || !isIntIn(v[1], 1, 100000))
      c.error(w, "expected [width, height] in pixels");
  } else if (a == "fingerprint") {
    // Checking also applies the step's changes to c.digests, which the next fingerprint step
    // needs: a patch is decoded against the digest that the steps before it left. Runner repeats
    // the same sequence on its own copy.
    if (!applyFingerprintJson(v, c.digests))
      c.error(w, "expected {\"hash\": 16 hex digits, \"objects\": count, \"changed\": \"index:digest ...\"}");
  } else if (a == "screenshot") {
    // The name becomes a file in the screenshot folder: no folder parts may ride in it.
    if (!v.is_string() || screenshotName(v.get<std::string>()).empty())
      c.error(w, "expected a file name ending in .png (letters, digits, '-', '_', '.'; no folders)");
  } else if (a == "call") {
    if (!v.is_string()) {
      c.error(w, "expected path#Type.Operation");
      return;
    }
    // Null means that the operation is unknown and already reported; without its OpInfo there is
    // no argument kind to check against.
    const auto* op = static_cast<const OpInfo*>(c.checkMember(w, v.get<std::string>(), Checker::Member::Op));
    if (!op) return;
    if (!s.contains("arg")) {
      // An operation that wants an argument is not called with a default: leaving "arg" out is an
      // error that names the kind expected.
      if (op->arg != ArgKind::None) c.error(w, "\"" + shown(v.get<std::string>()) + "\" takes " + argKindName(op->arg) + ": give it an \"arg\"");
      return;
    }
    const Json& arg = s["arg"];
    const std::string aw = where + ".arg";
    switch (op->arg) {
      case ArgKind::None: c.error(aw, "the operation takes no argument"); break;
      // A number that is no 32-bit integer gets its own message, so 2.5 or 3000000000 is not
      // reported as if it were a text.
      case ArgKind::Int: if (!isInt32(arg)) c.error(aw, arg.is_number() ? "out of the 32-bit integer range or not whole" : "expected an integer"); break;
      case ArgKind::Float: if (!isFloat32(arg)) c.error(aw, "expected a finite number"); break;
      case ArgKind::String: if (!arg.is_string()) c.error(aw, "expected a string"); break;
      case ArgKind::Bool: if (!arg.is_boolean()) c.error(aw, "expected true or false"); break;
      case ArgKind::Object:
        if (!arg.is_string()) c.error(aw, "expected an object path");
        else c.checkPath(aw, arg.get<std::string>());
        break;
      case ArgKind::Component:
        if (!arg.is_string()) c.error(aw, "expected path#Type");
        else c.checkComponent(aw, arg.get<std::string>());
        break;
    }
  } else if (a == "press" || a == "release" || a == "key") {
    if (!v.is_string() || v.get<std::string>().empty()) c.error(w, "expected a name");
  } else if (a == "joystick") {
    if (!v.is_array() || v.size() != 2 || !isFloat32(v[0]) || !isFloat32(v[1])) c.error(w, "expected [horizontal, vertical]");
  } else if (a == "move") {
    if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !isVec3(v[1])) c.error(w, "expected [path, [x, y, z]]");
    else c.checkPath(w, v[0].get<std::string>());
  } else if (a == "online" || a == "autopilot") {
    if (!v.is_boolean()) c.error(w, "expected true or false");
  } else if (a == "kill") {
    if (v != Json(true)) c.error(w, "expected true");
  } else if (a == "set") {
    if (!v.is_object() || v.empty()) {
      c.error(w, "expected {\"#Type.static\": value}");
      return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string kw = w + "." + it.key();
      const auto* f = static_cast<const StaticFieldInfo*>(c.checkMember(kw, it.key(), Checker::Member::Settable));
      if (!f || !f->set) continue;
      // Tries the value with apply off, so that a wrong type is reported now, before the run has
      // changed any static.
      PlainValues reader(c.types());
      std::string err;
      if (!f->set(it.value(), reader, err, /*apply=*/false)) c.error(kw, err);
    }
  } else if (a == "expect") {
    checkExpect(v, where, c, afterKill);
  }
}

bool parseScenario(const Json& j, const std::string& file, const Content& content, Parsed& out,
                   std::vector<std::string>& errors) {
  // Gathers problems from three places: the structure, the scene's load report, and the steps. The
  // result is true only if `errors` is empty at the end, so the caller has to pass in an empty
  // list.
  Checker c(file, content);
  if (!j.is_object()) {
    errors.push_back(shown(file) + ": a scenario is a JSON object");
    return false;
  }
  const std::set<std::string> top = {"name",      "seed",  "device", "save",     "scene",
                                     "objects",   "sceneName", "steps", "until", "autopilot"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!top.count(it.key())) c.error(it.key(), "unknown key");
  out.name = file;
  if (j.contains("name")) {
    if (j["name"].is_string()) out.name = j["name"].get<std::string>();
    else c.error("name", "expected a text");
  }
  // Only the form is tested here; runScenario has read the seed already, as the session needs it
  // to open.
  if (j.contains("seed") && !j["seed"].is_number_unsigned()) c.error("seed", "expected a non-negative 64-bit integer");
  if (j.contains("autopilot")) {
    if (j["autopilot"].is_boolean()) out.autopilot = j["autopilot"].get<bool>();
    else c.error("autopilot", "expected true or false (the autopilot at the controls from the first frame)");
  }
  if (j.contains("device")) {
    const Json& d = j["device"];
    if (!d.is_object()) c.error("device", "expected an object");
    else {
      for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == "language") { if (!v.is_string()) c.error("device.language", "expected a language code"); }
        else if (k == "memoryMb") { if (!isIntIn(v, 0, 1 << 30)) c.error("device.memoryMb", "expected a whole number of MB from 0 to 1073741824"); }
        else if (k == "online") { if (!v.is_boolean()) c.error("device.online", "expected true or false"); }
        else if (k == "loadSeconds") { if (!isSecondsIn(v, 3600)) c.error("device.loadSeconds", "expected seconds from 0 to 3600"); }
        else if (k == "adverts") {
          // Only a target for the conversion: what counts is whether the name is known.
          AdvertViewer viewer;
          if (!v.is_string() || !advertViewerFrom(v.get<std::string>(), viewer))
            c.error("device.adverts", "expected \"watch\", \"skip\" or \"none\"");
        }
        else if (k == "advertCap") { if (!isIntIn(v, 0, 1000000)) c.error("device.advertCap", "expected a whole number of adverts a day from 0 (no cap)"); }
        else if (k == "advertScreen") { if (!v.is_boolean()) c.error("device.advertScreen", "expected true or false"); }
        else if (k == "screen") {
          if (!v.is_array() || v.size() != 2 || !isIntIn(v[0], 1, 100000) || !isIntIn(v[1], 1, 100000))
            c.error("device.screen", "expected [width, height] in pixels");
        } else c.error("device." + k, "unknown key");
      }
      out.device = d;
    }
  }
  if (j.contains("save")) {
    const Json& s = j["save"];
    if (!s.is_object()) c.error("save", "expected {key: value}");
    else {
      for (auto it = s.begin(); it != s.end(); ++it)
        if (it.key().empty() || !isSaveValue(it.value(), false))
          c.error("save." + it.key(), "expected a 32-bit number or {\"protected\": integer} (with \"tampered\": true "
                                      "for a value that fails its check)");
      out.save = s;
    }
  }
  bool hasScene = j.contains("scene"), hasObjects = j.contains("objects");
  // Equal flags mean both or neither, and either would leave the starting scene undecided.
  if (hasScene == hasObjects) c.error("scene", "give exactly one of \"scene\" and \"objects\"");
  if (j.contains("sceneName") && (!hasObjects || !j["sceneName"].is_string() ||
                                  !isPlainContentName(j["sceneName"].get<std::string>())))
    c.error("sceneName", "expected a plain scene name (letters, digits, '_', '-', ' ') beside \"objects\"");
  LoadReport report;
  if (hasScene) {
    if (!j["scene"].is_string() || !content.hasScene(j["scene"].get<std::string>())) {
      c.error("scene", "not a scene of the content");
    } else {
      out.scene = j["scene"].get<std::string>();
      // Problems found while loading land in `report` and are added to the errors below. Without a
      // loaded scene there are no objects to check paths against.
      if (auto spec = content.loadScene(out.scene, report)) c.indexScene(spec->objects);
    }
  } else if (hasObjects) {
    auto objs = parseObjects(j["objects"], file, content, report);
    // Objects that did not parse cleanly are not indexed, so the list shows the parse problems and
    // not the path errors that would follow from them.
    if (report.ok()) {
      out.inlineScene = std::make_shared<SceneSpec>();
      out.inlineScene->name = j.contains("sceneName") && j["sceneName"].is_string() ? j["sceneName"].get<std::string>() : "Test";
      out.inlineScene->file = file;
      out.inlineScene->objects = std::move(objs);
      c.indexScene(out.inlineScene->objects);
    }
  }
  for (const auto& p : report.problems) errors.push_back(printable(p.str()));

  // Read before the steps, because each step's time is compared with it. The upper limit keeps a
  // run within a day of game time.
  if (!j.contains("until") || !isSecondsIn(j["until"], kMaxSeconds))
    c.error("until", "expected the run's length in seconds, from 0 to 86400");
  else
    out.until = j["until"].get<double>();

  if (j.contains("steps")) {
    if (!j["steps"].is_array()) c.error("steps", "expected an array");
    else {
      std::size_t i = 0;
      for (const auto& s : j["steps"]) {
        std::string where = "steps[" + std::to_string(i) + "]";
        Step st;
        // Counted before the tests below can skip the step, so that the numbers in messages stay
        // the places in the file.
        st.index = i++;
        st.data = s;
        if (!s.is_object() || !s.contains("at") || !isSecondsIn(s["at"], kMaxSeconds)) {
          c.error(where, "a step needs \"at\" (seconds, from 0 to 86400)");
          continue;
        }
        st.at = s["at"].get<double>();
        if (st.at > out.until) c.error(where, "\"at\" is after \"until\"");
        // "at", "arg" and "point" accompany an action and are not counted. A step with both "tap"
        // and "key" counts two and is refused, as is one with none, so st.action is unambiguous
        // once a step is kept.
        int actions = 0;
        for (auto it = s.begin(); it != s.end(); ++it) {
          const std::string& k = it.key();
          if (k == "at") continue;
          if (k == "arg") {
            if (!s.contains("call")) c.error(where, "\"arg\" belongs to a \"call\"");
            continue;
          }
          if (k == "point") {
            if (!s.contains("tap")) c.error(where, "\"point\" belongs to a \"tap\"");
            continue;
          }
          if (!kActions.count(k)) {
            c.error(where + "." + k, "unknown step");
            continue;
          }
          ++actions;
          st.action = k;
        }
        if (actions != 1) {
          c.error(where, "a step has exactly one action");
          continue;
        }
        out.steps.push_back(std::move(st));
      }
      // In the order they run; whatever follows a kill can only read what reached disk.
      std::stable_sort(out.steps.begin(), out.steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
      // The sort is stable, so steps with the same time keep the file's order, and one written
      // after another at the same moment still runs after it. Checking follows the sorted order
      // too; the kill itself is checked before `killed` turns true.
      bool killed = false;
      for (const auto& st : out.steps) {
        checkStep(st, "steps[" + std::to_string(st.index) + "]", c, killed);
        killed = killed || st.action == "kill";
      }
    }
  }
  errors.insert(errors.end(), c.errors.begin(), c.errors.end());
  return errors.empty();
}

// ---- running ---------------------------------------------------------------------

std::string show(const Json& v) { return printable(v.dump(-1, ' ', false, Json::error_handler_t::replace)); }

bool closeEnough(const Json& want, const Json& got, double tol) {
  if (want.is_number() && got.is_number()) return std::fabs(want.get<double>() - got.get<double>()) <= tol;
  if (want.is_array() && got.is_array()) {
    if (want.size() != got.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
      if (!closeEnough(want[i], got[i], tol)) return false;
    return true;
  }
  return want == got;
}

// The alternatives a wanted value allows: itself, or each entry of its "oneOf".
std::vector<Json> alternatives(const Json& want) {
  if (isOneOf(want)) return want["oneOf"].get<std::vector<Json>>();
  return {want};
}

// A stored value as an expectation shows it, from the entries of a store.
struct StoredValues {
  // Kept apart because one key may exist in both the plain and the protected store, each with its
  // own value.
  std::map<std::string, SaveStore::Entry> plain, prot;
  explicit StoredValues(const std::vector<SaveStore::Entry>& entries) {
    for (const auto& e : entries) (e.store == PrefStore::Protected ? prot : plain)[e.key] = e;
  }
  // What the game would read for the key, in the shape of `want`.
  Json read(const std::string& key, const Json& want) const {
    if (want.is_object()) {
      auto it = prot.find(key);
      // Asking about "tampered" shows the entry as it is: the raw value and the mark when its
      // check fails, the value alone when it passes.
      if (want.contains("tampered")) {
        if (it == prot.end()) return Json{{"protected", nullptr}};
        if (it->second.valid) return Json{{"protected", it->second.intValue}};
        return Json{{"protected", it->second.rawValue}, {"tampered", true}};
      }
      // A protected value that fails its check counts as absent, so without "tampered" in the
      // expectation it reads as 0 or null.
      const bool present = it != prot.end() && it->second.valid;
      if (want["protected"].is_null()) return present ? Json{{"protected", it->second.intValue}} : Json{{"protected", nullptr}};
      // An absent key reads as 0, so {"protected": 0} holds for a stored 0 and for no entry alike.
      // {"protected": null} tells the two apart.
      return Json{{"protected", present ? it->second.intValue : 0}};
    }
    auto it = plain.find(key);
    // The text "present" is a marker that cannot equal null, so the comparison fails and the
    // message says why.
    if (want.is_null()) return it != plain.end() ? Json("present") : Json();
    // The stored type must fit the wanted one: a key stored as the float 5 reads as 0 when the
    // integer 5 is expected. As above, 0 also matches a key that is absent.
    if (want.is_number_integer()) return it != plain.end() && it->second.type == PrefType::Int ? it->second.intValue : 0;
    return it != plain.end() && it->second.type == PrefType::Float ? it->second.floatValue : 0.0f;
  }
};

// Carries out the steps of a scenario that passed parseScenario and counts what goes wrong. It
// borrows the session, so it must not outlive it. Several lookups use their result untested
// because the check has already found the names.
class Runner {
 public:
  Runner(GameSession& s, const std::string& file, std::filesystem::path shotDir, std::ostream& out)
      : s_(s), e_(s.engine()), file_(file), out_(out), shotDir_(std::move(shotDir)) {}
  // Counts failed comparisons and steps that could not be carried out; anything above zero makes
  // the run fail.
  int failures = 0;
  bool killed = false;
  bool stopped = false;  // at a fingerprint that differs
  // The autopilot reads what the last frame left and sets the inputs for the next.
  // Its goal follows the scene: what a person would be after in each.
  void beforeFrame() { s_.drivePilot(); }
  // A key tapped before a frame goes up once that frame has seen it.
  void afterFrame() {
    // Called before the steps that are due after the same frame, so a key pressed by one of those
    // stays down for the whole next frame and goes up after it.
    for (const auto& k : releaseKeys_) e_.module<Input>().releaseKey(k);
    releaseKeys_.clear();
  }

  // The autopilot at the controls, or not; a recording notes the switch.
  void setAutopilot(bool on) { s_.setAutopilot(on); }

  // A replay that has drifted stops at the first fingerprint that differs, naming where.
  void checkFingerprint(const Step& st, const Json& v) {
    // Applied before the hashes are compared, because the next fingerprint step lists its changes
    // relative to this one and must find these digests in place.
    applyFingerprintJson(v, digests_);  // checked before the run
    const StateFingerprint now = takeFingerprint(e_);
    if (now.hex() == v["hash"].get<std::string>()) return;
    // Takes a second fingerprint with the parts' names, which the first one left out. No frame
    // runs in between, so both see the same state.
    std::string where = firstDifference(e_, digests_);
    // Possible because a digest character holds only six bits of a part's hash: the change may
    // fall on the same character while the full hash differs.
    if (where.empty()) where = "no object's digest shows it";
    problem(st, "fingerprint " + now.hex() + " differs from the recorded " + v["hash"].get<std::string>() +
                    ": the replay has drifted; first difference: " + where);
    stopped = true;
  }

  void fail(const Step& st, const std::string& key, const Json& want, const Json& got) {
    ++failures;
    out_ << shown(file_) << ": step " << st.index << " (at " << st.at << " s): " << shown(key) << ": expected "
         << show(want) << ", actual " << show(got) << "\n";
  }
  void problem(const Step& st, const std::string& what) {
    ++failures;
    out_ << shown(file_) << ": step " << st.index << " (at " << st.at << " s): " << shown(what) << "\n";
  }
  // Compares against each alternative the wanted value allows; `got` reads in its shape.
  void check(const Step& st, const std::string& key, const Json& want, double tol,
             const std::function<Json(const Json&)>& got) {
    // Remembers what was read for the first alternative, as the message can show only one value.
    // `got` is asked anew for each alternative because the shape of a stored value depends on the
    // one wanted.
    Json first;
    bool firstSet = false;
    for (const Json& alt : alternatives(want)) {
      Json g = got(alt);
      if (closeEnough(alt, g, tol)) return;
      if (!firstSet) first = std::move(g);
      firstSet = true;
    }
    fail(st, key, want, first);
  }

  // Null when the object, the type or the component is missing. An object can vanish during a run,
  // so callers have to test the result even though the path was checked beforehand.
  Component* component(const std::string& path, const std::string& type) {
    SceneObject* o = e_.findAny(path);
    const TypeInfo* t = e_.types().find(std::string_view(type));
    return o && t ? o->component(*t) : nullptr;
  }

  // Reads a static when the path is empty, otherwise a component's field. A missing component is
  // reported through `err`, which the caller shows as the actual value.
  Json readMember(const std::string& ref, std::string& err) {
    MemberRef m;
    splitMember(ref, m);
    const TypeInfo* t = e_.types().find(std::string_view(m.type));
    if (m.path.empty()) {
      const StaticFieldInfo* f = t ? t->staticField(m.member) : nullptr;
      if (!f) { err = "no static field"; return {}; }
      return f->get();
    }
    Component* c = component(m.path, m.type);
    if (!c) {
      err = "no " + m.type + " on \"" + m.path + "\"";
      return {};
    }
    return c->typeInfo().field(m.member)->get(*c);
  }

  void run(const Step& st) {
    const Json& v = st.data[st.action];
    if (killed) {
      // Checked before the run: only expectations on what reached disk follow a kill.
      if (st.action == "expect") expect(st, v);
      return;
    }
    // What a scenario does to the game besides its inputs is written down as it is.
    if (Recorder* rec = s_.recorder(); rec && (st.action == "call" || st.action == "move" || st.action == "set")) {
      Json copy = Json::object();
      copy[st.action] = v;
      if (st.data.contains("arg")) copy["arg"] = st.data["arg"];
      rec->step(std::move(copy));
    }
    if (st.action == "call") {
      MemberRef m;
      splitMember(v.get<std::string>(), m);
      Component* c = component(m.path, m.type);
      // The check accepted the path as one that may exist; at this moment the object may not have
      // appeared yet or may be gone.
      if (!c) return problem(st, "call " + v.get<std::string>() + ": no such component");
      const OpInfo* op = c->typeInfo().op(m.member);
      Arg arg;
      if (st.data.contains("arg")) {
        // The kinds and ranges were checked before the run.
        const Json& a = st.data["arg"];
        switch (op->arg) {
          case ArgKind::Int: arg = a.get<int>(); break;
          case ArgKind::Float: arg = a.get<float>(); break;
          case ArgKind::String: arg = a.get<std::string>(); break;
          case ArgKind::Bool: arg = a.get<bool>(); break;
          // An object that is not found gives a null reference, and the operation is still called
          // with it.
          case ArgKind::Object: arg = Ref<SceneObject>(e_.findAny(a.get<std::string>())); break;
          case ArgKind::Component: {
            const ObjectRef r = parseRef(a.get<std::string>());
            arg = Ref<Component>(r.hasType ? component(std::string(r.path), std::string(r.type)) : nullptr);
            break;
          }
          case ArgKind::None: break;
        }
      }
      op->call(*c, arg);
    } else if (st.action == "move") {
      SceneObject* o = e_.findAny(v[0].get<std::string>());
      if (!o) return problem(st, "move: no object at \"" + v[0].get<std::string>() + "\"");
      o->setPosition({v[1][0].get<float>(), v[1][1].get<float>(), v[1][2].get<float>()});
    } else if (st.action == "expect") {
      expect(st, v);
    } else if (st.action == "tap" && st.data.contains("point")) {
      // A click where a person's landed: the widget on top there takes it.
      const Vec2 p{st.data["point"][0].get<float>(), st.data["point"][1].get<float>()};
      // The widget on top must be the one the step names. If another one lies there the step fails
      // without clicking, as a click on the wrong widget would send the run down a different path.
      SceneObject* w = widgetAt(e_, p);
      if (!w || w->path() != v.get<std::string>())
        return problem(st, "tap at [" + show(st.data["point"][0]) + ", " + show(st.data["point"][1]) + "]: lands on " +
                               (w ? "\"" + w->path() + "\"" : std::string("no widget")) + ", not \"" +
                               v.get<std::string>() + "\"");
      clickAt(e_, p);
    } else if (st.action == "tap") {
      Button* b = buttonAt(e_, v.get<std::string>());
      if (!b) return problem(st, "tap: no button at \"" + v.get<std::string>() + "\"");
      // A hidden or non-interactable button ignores the tap, and one under a panel never
      // gets it, as a player's would be.
      TapResult r = tapWidget(e_, b->object());
      // A covered button is noted but does not count as a failure; a scenario that depends on the
      // tap finds out through its expectations.
      if (!r.coveredBy.empty()) s_.note("tap " + v.get<std::string>() + ": refused, covered by " + r.coveredBy);
    } else if (st.action == "screenshot") {
      std::string err;
      // The writer is made by the first screenshot and kept for later ones, so a scenario without
      // pictures does not load the window module.
      if (!pictures_) {
        WindowModule* drawing = windowModule(err);
        if (!drawing) return problem(st, "screenshot: the window module did not load (" + err + ")");
        pictures_ = drawing->pictureWriter();
      }
      std::filesystem::path file = shotDir_ / screenshotName(v.get<std::string>());
      if (!pictures_->write(e_, file, 1, err)) return problem(st, "screenshot: " + err);
      s_.note("screenshot " + file.string());
    } else if (st.action == "press") {
      e_.module<Input>().setButtonDown(v.get<std::string>());
    } else if (st.action == "release") {
      e_.module<Input>().setButtonUp(v.get<std::string>());
    } else if (st.action == "key") {
      // A key tap: down on this frame, up again on the next.
      e_.module<Input>().pressKey(v.get<std::string>());
      releaseKeys_.push_back(v.get<std::string>());
    } else if (st.action == "keyDown") {
      e_.module<Input>().pressKey(v.get<std::string>());
    } else if (st.action == "keyUp") {
      e_.module<Input>().releaseKey(v.get<std::string>());
    } else if (st.action == "touch") {
      Input& in = e_.module<Input>();
      const std::string phase = v[0].get<std::string>();
      const int finger = v[1].get<int>();
      bool ok = true;
      // A new touch gets its number from the input module. It has to equal the recorded one,
      // because later "moved" and "ended" steps address the finger by it.
      if (phase == "began") ok = in.beginTouch({v[2].get<float>(), v[3].get<float>()}) == finger;
      else if (phase == "moved") ok = in.moveTouch(finger, {v[2].get<float>(), v[3].get<float>()});
      else if (phase == "ended") ok = in.endTouch(finger);
      else ok = in.cancelTouch(finger);
      if (!ok) return problem(st, "touch " + phase + ": finger " + std::to_string(finger) + " is not where it was");
    } else if (st.action == "pointerDown") {
      // A null path presses on nothing on purpose, while a path that finds no object is a failure;
      // both leave `o` null, so `v` is tested again.
      SceneObject* o = v.is_null() ? nullptr : e_.findAny(v.get<std::string>());
      if (!v.is_null() && !o) return problem(st, "pointerDown: no object at \"" + v.get<std::string>() + "\"");
      e_.module<Input>().pressOn(o);
    } else if (st.action == "drag") {
      e_.module<Input>().dragBy({v[0].get<float>(), v[1].get<float>()});
    } else if (st.action == "pointerUp") {
      e_.module<Input>().release();
    } else if (st.action == "screen") {
      e_.module<Screen>().setSize(v[0].get<int>(), v[1].get<int>());
    } else if (st.action == "fingerprint") {
      checkFingerprint(st, v);
    } else if (st.action == "joystick") {
      e_.module<Input>().setAxis("Horizontal", v[0].get<float>());
      e_.module<Input>().setAxis("Vertical", v[1].get<float>());
    } else if (st.action == "autopilot") {
      setAutopilot(v.get<bool>());
    } else if (st.action == "online") {
      e_.module<Services>().system().setOnline(v.get<bool>());
      if (Recorder* rec = s_.recorder()) rec->online(v.get<bool>());
    } else if (st.action == "set") {
      for (auto it = v.begin(); it != v.end(); ++it) {
        MemberRef m;
        splitMember(it.key(), m);
        const StaticFieldInfo* f = e_.types().find(std::string_view(m.type))->staticField(m.member);
        // An error in one entry is reported and the remaining entries are still set.
        PlainValues reader(e_.types());
        std::string err;
        if (!f->set(it.value(), reader, err, /*apply=*/true)) problem(st, "set " + it.key() + ": " + err);
      }
    } else if (st.action == "kill") {
      // From here on `killed` makes run skip everything but expectations, and it also ends the
      // frame loop in runScenario.
      s_.kill();
      killed = true;
    } else {
      // Reached by an action that kActions lists but the chain above does not handle.
      problem(st, "\"" + st.action + "\" is not available in this build");
    }
  }

  void expect(const Step& st, const Json& e) {
    // Read ahead of the loop, so it applies to the whole object wherever "tolerance" stands in it.
    // The loop itself has no branch for that key and passes over it.
    double tol = e.value("tolerance", 1e-4);
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      const Json& v = it.value();
      // Runs one comparison for each entry and labels it with the expectation and the name, such
      // as "active.Menu", for the message.
      auto each = [&](auto&& got) {
        for (auto p = v.begin(); p != v.end(); ++p)
          check(st, k + "." + p.key(), p.value(), tol, [&](const Json& want) { return got(p.key(), want); });
      };
      if (k == "scene") {
        check(st, "scene", v, tol, [&](const Json&) { return Json(e_.module<SceneLoader>().activeSceneName()); });
      } else if (k == "timeScale") {
        check(st, "timeScale", v, tol, [&](const Json&) { return Json(e_.clock().timeScale()); });
      } else if (k == "active") {
        each([&](const std::string& path, const Json&) {
          // A missing object yields a text instead of a boolean: it cannot match true or false,
          // and it explains the failure in the place of the actual value.
          SceneObject* o = e_.findAny(path);
          return o ? Json(o->active()) : Json("no such object");
        });
      } else if (k == "exists") {
        each([&](const std::string& path, const Json&) { return Json(e_.findAny(path) != nullptr); });
      } else if (k == "enabled") {
        each([&](const std::string& ref, const Json&) {
          const ObjectRef r = parseRef(ref);
          Component* c = r.hasType ? component(std::string(r.path), std::string(r.type)) : nullptr;
          return c ? Json(c->enabled()) : Json("no such component");
        });
      } else if (k == "buttons") {
        each([&](const std::string& name, const Json&) { return Json(e_.module<Input>().getButton(name)); });
      } else if (k == "text") {
        each([&](const std::string& path, const Json&) {
          Component* c = component(path, "Text");
          const FieldInfo* f = c ? c->typeInfo().field("text") : nullptr;
          return f ? f->get(*c) : Json("no Text on this object");
        });
      } else if (k == "position" || k == "scale") {
        each([&](const std::string& path, const Json&) {
          SceneObject* o = e_.findAny(path);
          if (!o) return Json("no such object");
          // The position is the object's position() and the scale its localScale(), so a scaled
          // parent does not show in the latter.
          Vec3 x = k == "position" ? o->position() : o->localScale();
          return Json::array({x.x, x.y, x.z});
        });
      } else if (k == "field") {
        each([&](const std::string& ref, const Json&) {
          std::string err;
          Json got = readMember(ref, err);
          return err.empty() ? got : Json(err);
        });
      } else if (k == "saved" || k == "committed") {
        // saved: as the game reads the store now; committed: as the database on disk holds it.
        std::string err;
        // "committed" goes to the save folder and not through the running store, which is why it
        // can still be read after a kill.
        const StoredValues values(k == "saved" ? s_.store().entries()
                                                : SaveStore::readCommitted(s_.store().folder(), err));
        // An unreadable database counts as one failure, and the keys are not compared, since each
        // would only repeat it as a missing value.
        if (!err.empty()) problem(st, "committed: cannot read the database: " + err);
        else each([&](const std::string& key, const Json& want) { return values.read(key, want); });
      } else if (k == "log" || k == "notLog") {
        // One test serves both forms: it is true when presence and wish disagree. For "notLog"
        // with the line present, true != false, so it fails; for "log" with the line present, true
        // != true is false and it passes.
        for (const auto& line : v)
          if (e_.log().contains(line.get<std::string>()) != (k == "log"))
            fail(st, k, line, k == "log" ? "no such line" : "logged");
      } else if (k == "analytics" || k == "notAnalytics") {
        for (const auto& name : v)
          if (e_.module<Services>().analytics().contains(name.get<std::string>()) != (k == "analytics"))
            fail(st, k, name, k == "analytics" ? "not sent" : "sent");
      } else if (k == "ads" || k == "notAds") {
        for (const auto& name : v)
          if ((e_.module<Services>().ads().count(std::string_view(name.get<std::string>())) > 0) != (k == "ads"))
            fail(st, k, name, k == "ads" ? "not requested" : "requested");
      } else if (k == "count") {
        // Compared with a tolerance of 0 whatever the scenario sets, as a count is either right or
        // wrong.
        for (auto rec = v.begin(); rec != v.end(); ++rec)
          for (auto n = rec.value().begin(); n != rec.value().end(); ++n)
            check(st, "count." + rec.key() + "." + n.key(), n.value(), 0, [&](const Json&) {
              return Json(counted(rec.key(), n.key()));
            });
      }
    }
  }

  // How often a line was logged, an advert asked for, or an analytics event reported (once
  // per report, however many services it went to).
  std::size_t counted(const std::string& record, const std::string& name) {
    // parseScenario admits only "log", "analytics" and "ads", so what is neither of the first two
    // tests is analytics.
    if (record == "log") return e_.log().count(name);
    if (record == "ads") return e_.module<Services>().ads().count(std::string_view(name));
    auto& a = e_.module<Services>().analytics();
    // An event reported twice to both services has 2 and 2 and counts as 2, where a sum would give
    // 4. One that went to a single service has 0 in the other and keeps its own count.
    return std::max(a.count(name, "engine"), a.count(name, "mobile"));
  }

 private:
  GameSession& s_;
  Engine& e_;
  std::string file_;
  std::ostream& out_;
  // Keys pressed by "key" steps since the last frame, waiting to go up.
  std::vector<std::string> releaseKeys_;
  std::vector<std::string> digests_;  // the recording's, as of its last fingerprint
  std::filesystem::path shotDir_;
  // Null until the first screenshot.
  std::unique_ptr<PictureWriter> pictures_;
};

// The starting save is committed before the run, as a save found on disk would be.
void applySave(GameSession& s, const Json& save) {
  // Expects values that passed isSaveValue as a starting save. It has to run before the scene is
  // loaded, so that what the scene reads while starting is already there.
  Engine& e = s.engine();
  for (auto it = save.begin(); it != save.end(); ++it) {
    const Json& v = it.value();
    // Tested first, because a tampered value is an object too and would otherwise be stored as an
    // ordinary protected one.
    if (v.is_object() && v.contains("tampered")) s.store().plantUnverified(it.key(), v["protected"].get<int>());
    else if (v.is_object()) e.protectedPrefs().setInt(it.key(), v["protected"].get<int>());
    else if (v.is_number_integer()) e.prefs().setInt(it.key(), v.get<int>());
    else e.prefs().setFloat(it.key(), v.get<float>());
  }
  s.store().save();
}

// A fresh save folder for one run, removed afterwards.
struct ScratchSave {
  std::filesystem::path dir;
  ScratchSave() {
    // mkdtemp replaces the X characters in the text it is given, so the pattern must be a writable
    // string of our own. If it fails, `dir` stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "kalkan-scenario-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~ScratchSave() {
    // The form with an error code does not throw, which matters in a destructor; a folder that
    // cannot be removed is left behind.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

int runScenario(const Json& j, const std::string& file, const SessionOptions& base, std::ostream& out,
                std::ostream& err) {
  // The device comes first: the session is opened with it, and the file is then checked
  // against that session's own types and content before anything runs.
  SessionOptions o = base;
  // Only well-formed values are taken here and the others leave the base option as it was. They
  // are not lost: parseScenario looks at the same keys below, reports them, and the run ends
  // before its first frame.
  if (j.is_object()) {
    if (j.contains("seed") && j["seed"].is_number_unsigned()) o.seed = j["seed"].get<std::uint64_t>();
    const Json d = j.value("device", Json::object());
    if (d.is_object()) {
      if (d.contains("language") && d["language"].is_string()) o.language = d["language"].get<std::string>();
      if (d.contains("memoryMb") && isIntIn(d["memoryMb"], 0, 1 << 30)) o.memoryMb = d["memoryMb"].get<int>();
      if (d.contains("online") && d["online"].is_boolean()) o.offline = !d["online"].get<bool>();
      if (d.contains("loadSeconds") && isSecondsIn(d["loadSeconds"], 3600)) o.loadSeconds = d["loadSeconds"].get<float>();
      AdvertViewer viewer;
      if (d.contains("adverts") && d["adverts"].is_string() && advertViewerFrom(d["adverts"].get<std::string>(), viewer))
        o.adverts = d["adverts"].get<std::string>();
      if (d.contains("advertCap") && isIntIn(d["advertCap"], 0, 1000000)) o.advertCap = d["advertCap"].get<int>();
      if (d.contains("advertScreen") && d["advertScreen"].is_boolean()) o.advertScreen = d["advertScreen"].get<bool>();
    }
  }
  // Without --save-dir a run gets a save folder of its own, so that what reaches disk (and
  // what a kill leaves there) can be read back.
  std::optional<ScratchSave> scratch;
  // `scratch` is declared before the session, so it is destroyed after it: the session is closed
  // by the time its folder is removed.
  if (o.saveDir.empty()) {
    scratch.emplace();
    o.saveDir = scratch->dir;
  }
  int status = kExitOk;
  auto session = GameSession::open(o, out, err, &status);
  // open has set `status` to the reason, which becomes the exit code.
  if (!session) return status;
  Parsed p;
  std::vector<std::string> errors;
  if (!parseScenario(j, file, session->content(), p, errors)) {
    for (const auto& e : errors) err << e << "\n";
    // A scenario that is wrong in itself returns kExitUsage, apart from kExitFailed, which means
    // that it ran and something did not match.
    return kExitUsage;
  }
  // A scenario that takes pictures cannot be played without what draws them.
  const bool drawn = std::any_of(p.steps.begin(), p.steps.end(), [](const Step& st) { return st.action == "screenshot"; });
  if (drawn && !requireWindowModule(err)) return kExitUsage;
  Engine& e = session->engine();
  // The screen and the save are in place before the scene loads, so the scene starts with them
  // instead of seeing them change.
  if (p.device.contains("screen")) e.module<Screen>().setSize(p.device["screen"][0].get<int>(), p.device["screen"][1].get<int>());
  applySave(*session, p.save);
  if (p.inlineScene) {
    e.module<SceneLoader>().loadSpec(p.inlineScene);
  } else {
    if (p.scene != session->content().firstScene()) Dil::applyLanguageRule(e);  // no menu before it to choose the language
    e.module<SceneLoader>().loadScene(p.scene);
  }

  session->note("scenario " + p.name);
  // The keys that bring up the same starting scene again, as a recording needs them: the inline
  // objects as they stand in the file, or the scene's name.
  Json sceneKeys = Json::object();
  if (p.inlineScene) {
    sceneKeys["objects"] = j["objects"];
    if (j.contains("sceneName")) sceneKeys["sceneName"] = j["sceneName"];
  } else {
    sceneKeys["scene"] = p.scene;
  }
  if (!session->startRecording(sceneKeys, "recording of " + p.name)) return session->finish(kExitUsage, !scratch);
  Runner runner(*session, file, o.screenshotDir.empty() ? std::filesystem::path(".") : o.screenshotDir, out);
  // Switched on after the recording has started and before the first frame, so that the switch can
  // be noted and the first frame is already driven.
  if (p.autopilot) runner.setAutopilot(true);
  std::size_t next = 0;
  // One round is a frame and then the steps it has reached, so a step at 0 runs after the first
  // frame, and what it changes is first seen by the frame after that.
  while (!runner.killed && !runner.stopped) {
    runner.beforeFrame();
    session->step();
    runner.afterFrame();
    double t = session->gameTime();
    // The small margin absorbs rounding in the clock, so a frame meant to end at 2.0 still reaches
    // a step at 2.0. Several due steps run in order after the same frame; a kill or a differing
    // fingerprint stops the rest at once.
    while (next < p.steps.size() && p.steps[next].at <= t + 1e-9 && !runner.killed && !runner.stopped)
      runner.run(p.steps[next++]);
    // Both conditions are needed: the run goes on to "until" after the last step, and it does not
    // end with steps left over.
    if (t + 1e-9 >= p.until && next >= p.steps.size()) break;
  }
  // After a kill the game is gone: the remaining steps read what it left on disk.
  while (next < p.steps.size() && !runner.stopped) runner.run(p.steps[next++]);
  const int result = runner.failures ? kExitFailed : kExitOk;
  if (runner.failures) out << shown(file) << ": " << runner.failures << " expectation(s) failed\n";
  else session->note("scenario passed");
  // After a kill the session is not finished again, as that would end it in an orderly way.
  // Otherwise finish settles the exit code, and the save folder is mentioned only when it is not a
  // scratch one about to be removed.
  return runner.killed ? result : session->finish(result, /*sayWhere=*/!scratch);
}

// The same check that precedes a run, against content alone and without a session; the parsed
// result is dropped.
bool checkScenario(const Json& j, const std::string& file, const Content& content, std::vector<std::string>& errors) {
  Parsed p;
  return parseScenario(j, file, content, p, errors);
}

// Reads and parses the file, then hands over to runScenario. A file that cannot be read or is not
// valid JSON returns kExitUsage before a session is opened, and its name serves as the prefix of
// later messages.
int runScenarioFile(const std::filesystem::path& file, const SessionOptions& base, std::ostream& out,
                    std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "kalkan: cannot read " << printable(file.string()) << "\n";
    return kExitUsage;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  Json j;
  std::string why;
  if (!parseJsonText(ss.str(), j, why)) {
    err << printable(file.string()) << ": " << why << "\n";
    return kExitUsage;
  }
  return runScenario(j, file.string(), base, out, err);
}

}  // namespace kalkan
