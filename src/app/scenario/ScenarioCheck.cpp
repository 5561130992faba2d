/*
 * Turns a scenario's JSON into a Parsed and gathers what is wrong with it instead of stopping at
 * the first problem. parseScenario reads the top-level keys through one Checker; the scene has to
 * be indexed before the steps are looked at, because path checks are silent until then. Steps are
 * shaped one by one, put in time order, and then handed to the check function of their kind, which
 * needs to know whether a kill came earlier. The shape tests for numbers, vectors and stored
 * values are shared with those kinds.
 */
#include "app/scenario/ScenarioCheck.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "app/Game.h"
#include "app/commands/SaveTool.h"
#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioKinds.h"
#include "flow/Progress.h"
#include "platform/load/SceneFile.h"
#include "platform/reflect/ObjectRef.h"
#include "platform/scene/TreeWalk.h"
#include "platform/services/Services.h"

namespace kalkan {

namespace {

// A run is as long as `--for` allows, a day of game time.
constexpr double kMaxSeconds = 86400.0;

std::string shown(const std::string& s) { return printable(s); }

// Absent keys are fine here; a present one must fit, and a key outside the list is an error, so a
// misspelt setting can't be silently ignored.
void checkDevice(Checker& c, const Json& d) {
  if (!d.is_object()) {
    c.error("device", "expected an object");
    return;
  }
  for (auto it = d.begin(); it != d.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "language") { if (!v.is_string()) c.error("device.language", "expected a language code"); }
    else if (k == "memoryMb") { if (!isIntIn(v, 0, 1 << 30)) c.error("device.memoryMb", "expected a whole number of MB from 0 to 1073741824"); }
    else if (k == "online") { if (!v.is_boolean()) c.error("device.online", "expected true or false"); }
    else if (k == "loadSeconds") { if (!isSecondsIn(v, 3600)) c.error("device.loadSeconds", "expected seconds from 0 to 3600"); }
    else if (k == "adverts") {
      // The viewer is just a place for the conversion to write to; what matters is whether the
      // word converts.
      AdvertViewer viewer;
      if (!v.is_string() || !advertViewerFrom(v.get<std::string>(), viewer))
        c.error("device.adverts", "expected \"watch\", \"skip\" or \"none\"");
    }
    else if (k == "advertCap") { if (!isIntIn(v, 0, 1000000)) c.error("device.advertCap", "expected a whole number of adverts a day from 0 (no cap)"); }
    else if (k == "advertScreen") { if (!v.is_boolean()) c.error("device.advertScreen", "expected true or false"); }
    else if (k == "screen") {
      // The size test comes first, so v[0] and v[1] are read from an array of exactly two.
      if (!v.is_array() || v.size() != 2 || !isIntIn(v[0], 1, 100000) || !isIntIn(v[1], 1, 100000))
        c.error("device.screen", "expected [width, height] in pixels");
    } else c.error("device." + k, "unknown key");
  }
}

// Listed before anything else reads a key: the starting save and the expectations check
// their keys against it.
void readUnreadKeys(Checker& c, const Json& j) {
  if (!j.contains("unreadKeys")) return;
  const Json& v = j["unreadKeys"];
  if (!isStringList(v)) {
    c.error("unreadKeys", "expected an array of keys the game never reads");
    return;
  }
  for (const auto& k : v) {
    const std::string key = k.get<std::string>();
    // Listing a key the game does read is refused, so the list can't grow entries that have no
    // effect.
    if (savedKindOf(key)) c.error("unreadKeys", "the game reads \"" + shown(key) + "\"; it need not be listed");
    c.unreadKeys.insert(key);
  }
}

// One step: its time, its one action (and that action's extra key), then the value.
bool readStep(Checker& c, const Json& s, std::size_t index, double until, Step& st) {
  // A false return drops the step from the run and from the later checks, while the other problems
  // are reported and the step is kept, so its value still gets checked.
  const std::string where = "steps[" + std::to_string(index) + "]";
  st.index = index;
  st.data = s;
  // The time must be usable before anything else, since parseScenario sorts the steps by it.
  if (!s.is_object() || !s.contains("at") || !isSecondsIn(s["at"], kMaxSeconds)) {
    c.error(where, "a step needs \"at\" (seconds, from 0 to 86400)");
    return false;
  }
  st.at = s["at"].get<double>();
  if (st.at > until) c.error(where, "\"at\" is after \"until\"");
  int actions = 0;
  for (auto it = s.begin(); it != s.end(); ++it) {
    const std::string& k = it.key();
    if (k == "at") continue;
    // For {"at": 2, "tap": "Menu/Play", "point": [10, 20]} "at" is skipped, "tap" counts as the
    // action, and "point" falls through to the search below, where it is found as the extra key of
    // "tap".
    if (const StepKind* owner = findStepKind(k)) {
      ++actions;
      st.kind = owner;
      continue;
    }
    const auto& kinds = stepKinds();
    const auto owner = std::find_if(kinds.begin(), kinds.end(), [&](const StepKind& kind) { return kind.extra == k; });
    if (owner == kinds.end()) c.error(where + "." + k, "unknown step (the steps: " + stepKindNames() + ")");
    else if (!s.contains(std::string(owner->name)))
      c.error(where, "\"" + k + "\" belongs to a \"" + std::string(owner->name) + "\"");
  }
  // With no action st.kind would stay null, and with two it would hold whichever came last.
  // Refusing both here lets the later code use st.kind without a null test.
  if (actions != 1) {
    c.error(where, "a step has exactly one action");
    return false;
  }
  return true;
}

}  // namespace

// Needs a kind and its key in the data; readStep keeps just the steps that have both. The lookup
// is on a const object, so a missing key would not be added as null.
const Json& Step::value() const { return data[std::string(kind->name)]; }

bool isIntIn(const Json& v, long long lo, long long hi) {
  // A whole number within [lo, hi], whatever its JSON spelling (1e12 and 4294967297 are not ints).
  if (v.is_number_unsigned()) {
    // The comparison is done unsigned, so a number above the signed 64-bit range isn't turned
    // negative by a conversion. With lo 0 and hi 1000, 18446744073709551615 is larger than 1000
    // and fails. A negative hi rules out unsigned numbers at once, and a lo of 0 or less holds for
    // them without comparing.
    const std::uint64_t u = v.get<std::uint64_t>();
    return hi >= 0 && u <= static_cast<std::uint64_t>(hi) && (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
  }
  // The JSON library calls unsigned numbers integers too, which is why they are handled first. A
  // number written 5.0 is a float to it and fails both branches.
  if (v.is_number_integer()) return v.get<long long>() >= lo && v.get<long long>() <= hi;
  return false;
}
bool isInt32(const Json& v) { return isIntIn(v, INT32_MIN, INT32_MAX); }
// The FLT_MAX bound catches numbers such as 1e39, which are finite as a double but don't fit the
// float they are later read into.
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
// An empty array passes; a caller that needs at least one entry has to test for it.
bool isStringList(const Json& v) {
  if (!v.is_array()) return false;
  for (const auto& x : v)
    if (!x.is_string()) return false;
  return true;
}
// Exactly one member is required, so an object that has "oneOf" beside another key is treated as
// an ordinary value.
bool isOneOf(const Json& v) { return v.is_object() && v.size() == 1 && v.contains("oneOf"); }

// With `expectation` false this is the rule for the starting save, which is stricter: null is
// refused, and "tampered" may be written only as true.
bool isSaveValue(const Json& x, bool expectation) {
  if (expectation && x.is_null()) return true;
  // Integers are tested before numbers in general, because an integer is also a number. 3000000000
  // is refused here as out of the 32-bit range; in the other order it would pass as a float.
  if (x.is_number_integer()) return isInt32(x);
  if (x.is_number()) return isFloat32(x);
  if (!x.is_object() || !x.contains("protected")) return false;
  // An object may hold just these two keys, so a misspelt "tampered" is refused rather than
  // dropped.
  for (auto it = x.begin(); it != x.end(); ++it)
    if (it.key() != "protected" && it.key() != "tampered") return false;
  if (x.contains("tampered") && !(x["tampered"].is_boolean() && (expectation || x["tampered"].get<bool>())))
    return false;
  const Json& p = x["protected"];
  // A null under "protected" expects that there is no such value, and that can't be combined with
  // a statement about tampering.
  return isInt32(p) || (expectation && p.is_null() && !x.contains("tampered"));
}

// An empty path is accepted and marks a static: "#Wallet.gold" gives path "", type "Wallet" and
// member "gold". On failure `out` is left as it was.
bool splitMember(const std::string& s, MemberRef& out) {
  const ObjectRef r = parseRef(s);
  if (!r.hasMember || r.type.empty() || r.member.empty()) return false;
  out = {std::string(r.path), std::string(r.type), std::string(r.member)};
  return true;
}

// The file name and the place are made printable here but `what` is added as given, so a caller
// that quotes text from the file has to pass it through shown() first.
void Checker::error(const std::string& where, const std::string& what) {
  errors.push_back(shown(file_) + ": " + shown(where) + ": " + what);
}

// Path checks start with this call. When the scene can't be loaded it isn't made, and the steps
// don't add a false "no object" for each path on top of the real problem.
void Checker::indexScene(const std::vector<ObjectSpec>& objs) {
  for (const auto& o : objs)
    walkTree(o, [this](const ObjectSpec&, const std::string& p) { paths_.insert(p); });
  for (const auto& t : content_.templateNames()) roots_.insert(t);
  for (const auto& t : content_.resourceNames()) roots_.insert(t);
  checkPaths_ = true;
}

// The test is generous on purpose of objects that appear during the run: with a template "Coin",
// the path "Coin/Icon" passes on its first part alone and the rest isn't looked up. A path without
// a slash is compared whole, as substr then takes the full string.
void Checker::checkPath(const std::string& where, const std::string& path) {
  if (!checkPaths_ || paths_.count(path)) return;
  auto slash = path.find('/');
  if (roots_.count(path.substr(0, slash))) return;
  // A run may move on to other scenes of the content: their objects count too.
  if (content_.scenePaths().count(path)) return;
  error(where, "no object at path \"" + shown(path) + "\"");
}

const TypeInfo* Checker::checkType(const std::string& where, const std::string& name) {
  const TypeInfo* t = content_.types().find(std::string_view(name));
  if (!t) error(where, "unknown component type \"" + shown(name) + "\"");
  return t;
}

// The type and the path are checked independently, so a reference that is wrong in both gets two
// messages.
void Checker::checkComponent(const std::string& where, const std::string& ref) {
  const ObjectRef r = parseRef(ref);
  if (!r.hasType || r.path.empty() || r.type.empty()) {
    error(where, "\"" + shown(ref) + "\": expected path#Type");
    return;
  }
  checkType(where, std::string(r.type));
  checkPath(where, std::string(r.path));
}

// Op looks for an operation. For the other kinds an empty path selects static fields and a
// non-empty one the fields of a component. An unknown type ends the check, since no member can be
// looked up in it; an unknown member doesn't, so the path is still tested.
const void* Checker::checkMember(const std::string& where, const std::string& ref, Member kind) {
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
  if (!m.path.empty()) checkPath(where, m.path);
  return found;
}

void Checker::checkSaveKey(const std::string& where, const std::string& key) {
  describeAllTypes();  // the keys are known once their owners are described
  if (savedKindOf(key) || unreadKeys.count(key)) return;
  error(where, "the game never reads \"" + shown(key) + "\"; the nearest key it reads is " + nearestSavedKey(key) +
                   " (list it in \"unreadKeys\" to name it all the same)");
}

// `ok` sees plain values and not the "oneOf" wrapper, so a shape test needn't know about
// alternatives. A "oneOf" inside another is refused. The first bad alternative ends the check: for
// a flag, {"oneOf": [true, 1, 2]} reports the 1 and not the 2.
void Checker::checkValue(const std::string& where, const Json& v, const std::function<bool(const Json&)>& ok,
                         const std::string& expected) {
  if (isOneOf(v)) {
    const Json& list = v["oneOf"];
    if (!list.is_array() || list.empty()) {
      error(where, "\"oneOf\" takes a non-empty array of values");
      return;
    }
    for (const auto& alt : list)
      if (isOneOf(alt) || !ok(alt)) {
        error(where, "expected " + expected + " in \"oneOf\", found " + shown(alt.dump()));
        return;
      }
    return;
  }
  if (!ok(v)) error(where, "expected " + expected);
}

// Goes on past most problems so that one pass shows as many as possible. `out` may therefore be
// partly filled when the result is false, and is fit to run only when it is true.
bool parseScenario(const Json& j, const std::string& file, const Content& content, Parsed& out,
                   std::vector<std::string>& errors) {
  Checker c(file, content);
  if (!j.is_object()) {
    errors.push_back(shown(file) + ": a scenario is a JSON object");
    return false;
  }
  const std::set<std::string> top = {"name",      "seed",  "device", "save",      "scene",     "objects",
                                     "sceneName", "steps", "until",  "autopilot", "unreadKeys"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!top.count(it.key())) c.error(it.key(), "unknown key");
  readUnreadKeys(c, j);
  out.name = file;
  if (j.contains("name")) {
    if (j["name"].is_string()) out.name = j["name"].get<std::string>();
    else c.error("name", "expected a text");
  }
  // Only the shape is checked here; Parsed has no field that carries the seed.
  if (j.contains("seed") && !j["seed"].is_number_unsigned()) c.error("seed", "expected a non-negative 64-bit integer");
  if (j.contains("autopilot")) {
    if (j["autopilot"].is_boolean()) out.autopilot = j["autopilot"].get<bool>();
    else c.error("autopilot", "expected true or false (the autopilot at the controls from the first frame)");
  }
  if (j.contains("device")) {
    checkDevice(c, j["device"]);
    if (j["device"].is_object()) out.device = j["device"];
  }
  if (j.contains("save")) {
    const Json& s = j["save"];
    if (!s.is_object()) c.error("save", "expected {key: value}");
    else {
      // An entry of the wrong shape is reported for that alone, and its key is looked up only once
      // the value is sound.
      for (auto it = s.begin(); it != s.end(); ++it)
        if (it.key().empty() || !isSaveValue(it.value(), false))
          c.error("save." + it.key(), "expected a 32-bit number or {\"protected\": integer} (with \"tampered\": true "
                                      "for a value that fails its check)");
        else
          c.checkSaveKey("save." + it.key(), it.key());
      out.save = s;
    }
  }
  bool hasScene = j.contains("scene"), hasObjects = j.contains("objects");
  // The two flags are equal both when neither key is given and when both are, so one comparison
  // covers the two mistakes.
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
      if (auto spec = content.loadScene(out.scene, report)) c.indexScene(spec->objects);
    }
  } else if (hasObjects) {
    auto objs = parseObjects(j["objects"], file, content, report);
    // The inline scene is built and indexed only from objects that were read without problems.
    // Otherwise inlineScene stays null and the path checks stay off.
    if (report.ok()) {
      out.inlineScene = std::make_shared<SceneSpec>();
      out.inlineScene->name = j.contains("sceneName") && j["sceneName"].is_string() ? j["sceneName"].get<std::string>() : "Test";
      out.inlineScene->file = file;
      out.inlineScene->objects = std::move(objs);
      c.indexScene(out.inlineScene->objects);
    }
  }
  // Loading problems go straight to the caller's list, without the Checker's prefix, and so stand
  // ahead of the Checker's own messages, which are appended at the end.
  for (const auto& p : report.problems) errors.push_back(printable(p.str()));

  // Read before the steps, because readStep compares their times with it.
  if (!j.contains("until") || !isSecondsIn(j["until"], kMaxSeconds))
    c.error("until", "expected the run's length in seconds, from 0 to 86400");
  else
    out.until = j["until"].get<double>();

  if (j.contains("steps")) {
    if (!j["steps"].is_array()) c.error("steps", "expected an array");
    else {
      std::size_t i = 0;
      // The index also counts the steps that are dropped, so "steps[2]" in a message is the third
      // one in the file, whatever happened to the first two and whatever order the sort gives.
      for (const auto& s : j["steps"]) {
        Step st;
        if (readStep(c, s, i++, out.until, st)) out.steps.push_back(std::move(st));
      }
      // In the order they run; whatever follows a kill can only read what reached disk.
      std::stable_sort(out.steps.begin(), out.steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
      bool killed = false;
      for (const auto& st : out.steps) {
        const std::string where = "steps[" + std::to_string(st.index) + "]";
        const std::string key = where + "." + std::string(st.kind->name);
        if (killed && !st.kind->afterKill)
          c.error(key, "nothing runs after a kill; only expectations on \"committed\" may follow");
        else
          st.kind->check(StepCheck{c, st.data, st.value(), where, key, killed});
        // Updated after the step's own check, so the step that ends the game isn't itself judged
        // as coming after the end.
        killed = killed || st.kind->endsGame;
      }
    }
  }
  errors.insert(errors.end(), c.errors.begin(), c.errors.end());
  // This looks at the caller's whole list, so entries already in it on the way in make the result
  // false too.
  return errors.empty();
}

// Does the full reading and throws the Parsed away; the problems are the result.
bool checkScenario(const Json& j, const std::string& file, const Content& content, std::vector<std::string>& errors) {
  Parsed p;
  return parseScenario(j, file, content, p, errors);
}

}  // namespace kalkan
