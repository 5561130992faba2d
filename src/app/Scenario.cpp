/*
 * Plays a JSON scenario against a headless game and turns the outcome into an exit status.
 * runScenario() opens a session for the device the scenario asks for, has parseScenario() check
 * the scenario against that session's content and types, then writes the starting save, loads the
 * scene and steps frames while Runner carries out the steps that have fallen due. The check has to
 * pass before anything runs, because Runner looks members up without testing them again. A failed
 * step is counted and the run goes on, so one run can report several.
 */
#include "app/Scenario.h"

#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "platform/scene/SceneManager.h"
#include "app/Autopilot.h"
#include "app/LevelWatch.h"
#include "app/Picture.h"
#include "platform/ui/Layout.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

namespace kalkan {

namespace {

// `index` is the step's place in the file. It is kept because the steps are sorted by time before
// the run, while messages must still point at the step as written.
struct Step {
  double at = 0;
  std::size_t index = 0;
  std::string action;  // the one action key of the step
  Json data;           // the whole step
};

// What parseScenario() hands to the run. runScenario() loads inlineScene when it is set and falls
// back to the scene name otherwise.
struct Parsed {
  std::string name;
  Json device = Json::object();
  Json save = Json::object();
  std::string scene;                        // from the content
  std::shared_ptr<SceneSpec> inlineScene;   // or written inline
  std::vector<Step> steps;
  double until = 0;
};

// An action needs three things: its name here, a check of its value in parseScenario() and a
// branch in Runner::run().
const std::set<std::string> kActions = {"tap", "call", "press", "release", "joystick", "move",
                                        "online", "key", "autopilot", "expect", "screenshot"};
// "tolerance" is no expectation itself: it sets how closely the numbers in the same block must
// match.
const std::set<std::string> kExpectKeys = {"scene", "timeScale", "active", "text", "field", "scale",
                                           "position", "saved", "log", "analytics", "ads", "tolerance"};

// "path#Type.member" or "#Type.static".
struct MemberRef {
  std::string path, type, member;
};
// "Canvas/Gold#Text.text" gives path "Canvas/Gold", type "Text" and member "text". The dot is
// looked for after the '#', so dots in object names stay in the path. An empty path is accepted
// and stands for a static member; an empty type or member is not. On false, `out` is left as it
// was.
bool splitMember(const std::string& s, MemberRef& out) {
  auto hash = s.find('#');
  if (hash == std::string::npos) return false;
  auto dot = s.find('.', hash);
  if (dot == std::string::npos || dot == hash + 1 || dot + 1 >= s.size()) return false;
  out.path = s.substr(0, hash);
  out.type = s.substr(hash + 1, dot - hash - 1);
  out.member = s.substr(dot + 1);
  return true;
}

// Gathers errors instead of stopping at the first, so the author of a scenario sees them together.
// It holds a reference to the content, which must outlive it.
class Checker {
 public:
  Checker(const std::string& file, const Content& content) : file_(file), content_(content) {}
  std::vector<std::string> errors;

  void error(const std::string& where, const std::string& what) { errors.push_back(file_ + ": " + where + ": " + what); }

  // Paths are checked against the scene's own objects and the roots of templates and
  // resources (objects that appear later in the run).
  void indexScene(const std::vector<ObjectSpec>& objs) {
    for (const auto& o : objs) index(o, "");
    for (const auto& t : content_.templateNames()) roots_.insert(t);
    for (const auto& t : content_.resourceNames()) roots_.insert(t);
    checkPaths_ = true;
  }
  void checkPath(const std::string& where, const std::string& path) {
    // Before indexScene() has run there is nothing to compare with, so paths are let through. A
    // scenario whose scene is unusable thus gets that one error, not another for each path in it.
    if (!checkPaths_ || paths_.count(path)) return;
    // Only the root name is compared with templates and resources: if "Coin" is a template,
    // "Coin/Icon" passes whether or not it has such a child. Without a slash, substr takes the
    // whole path.
    auto slash = path.find('/');
    if (roots_.count(path.substr(0, slash))) return;
    // A run may move on to other scenes of the content: their objects count too.
    if (!allScenes_) {
      // The other scenes are loaded at most once per check, and only when a path is found neither
      // in the starting scene nor among the roots, as loading them all is the costly case.
      allScenes_ = true;
      for (const auto& name : content_.sceneNames()) {
        // This report is dropped on purpose: problems in scenes the scenario does not start on are
        // not errors of the scenario.
        LoadReport r;
        if (auto spec = content_.loadScene(name, r))
          for (const auto& o : spec->objects) index(o, "");
      }
      if (paths_.count(path)) return;
    }
    error(where, "no object at path \"" + path + "\"");
  }
  // `op` chooses between operations and fields; for fields, an empty path means a static one. Null
  // comes back for a malformed reference or an unknown type. An unknown member is reported as an
  // error, but the type is still returned.
  const TypeInfo* checkMember(const std::string& where, const std::string& ref, bool op) {
    MemberRef m;
    if (!splitMember(ref, m)) {
      error(where, "\"" + ref + "\": expected path#Type." + (op ? "Operation" : "field"));
      return nullptr;
    }
    const TypeInfo* t = content_.types().find(std::string_view(m.type));
    if (!t) {
      error(where, "unknown component type \"" + m.type + "\"");
      return nullptr;
    }
    if (op) {
      if (!t->op(m.member)) error(where, "unknown operation \"" + m.member + "\" of " + m.type);
    } else if (m.path.empty() ? !t->staticField(m.member) : !t->field(m.member)) {
      error(where, std::string("unknown ") + (m.path.empty() ? "static field" : "field") + " \"" + m.member +
                       "\" of " + m.type);
    }
    if (!m.path.empty()) checkPath(where, m.path);
    return t;
  }

 private:
  // Builds the same slash-separated paths that scenarios use: a child "Icon" of "Shop" is stored
  // as "Shop/Icon". Siblings with the same name share one entry.
  void index(const ObjectSpec& o, const std::string& parent) {
    std::string p = parent.empty() ? o.name : parent + "/" + o.name;
    paths_.insert(p);
    for (const auto& c : o.children) index(c, p);
  }
  std::string file_;
  const Content& content_;
  std::set<std::string> paths_;
  std::set<std::string> roots_;
  bool checkPaths_ = false;
  bool allScenes_ = false;
};

bool isVec3(const Json& v) {
  return v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number();
}

// Checks the form of an expectation, not whether it will hold. An unknown key or a value of the
// wrong shape is reported and the loop moves on to the next key.
void checkExpect(const Json& e, const std::string& where, Checker& c) {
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
    if (k == "scene" && !v.is_string()) c.error(w, "expected a scene name");
    if ((k == "timeScale" || k == "tolerance") && !v.is_number()) c.error(w, "expected a number");
    if (k == "active" || k == "text" || k == "position" || k == "scale") {
      if (!v.is_object()) {
        c.error(w, "expected {path: value}");
        continue;
      }
      for (auto p = v.begin(); p != v.end(); ++p) {
        c.checkPath(w, p.key());
        bool ok = k == "active" ? p.value().is_boolean() : k == "text" ? p.value().is_string() : isVec3(p.value());
        if (!ok) c.error(w + "." + p.key(), "wrong kind of value");
      }
    }
    if (k == "field") {
      if (!v.is_object()) {
        c.error(w, "expected {\"path#Type.field\": value}");
        continue;
      }
      // The wanted values are not checked against the field's kind; a mismatch shows up in the run
      // as a failed comparison.
      for (auto p = v.begin(); p != v.end(); ++p) c.checkMember(w, p.key(), false);
    }
    if (k == "saved") {
      if (!v.is_object()) {
        c.error(w, "expected {key: value}");
        continue;
      }
      for (auto p = v.begin(); p != v.end(); ++p) {
        const Json& x = p.value();
        // contains() must stay ahead of x["protected"]: indexing a constant JSON object by a key
        // it lacks is undefined.
        bool ok = x.is_null() || x.is_number() ||
                  (x.is_object() && x.size() == 1 && x.contains("protected") &&
                   (x["protected"].is_number_integer() || x["protected"].is_null()));
        if (!ok) c.error(w + "." + p.key(), "expected a number, {\"protected\": integer} or null (absent)");
      }
    }
    if (k == "log" || k == "analytics" || k == "ads") {
      bool ok = v.is_array();
      for (const auto& x : v) ok = ok && x.is_string();
      if (!ok) c.error(w, "expected an array of strings");
    }
  }
}

// Fills `out` and returns true when `errors` is empty at the end, so the caller must pass an empty
// vector. Most checks carry on after an error to report as much as possible in one go; what `out`
// holds after a false return is incomplete and must not be run.
bool parseScenario(const Json& j, const std::string& file, const Content& content, Parsed& out,
                   std::vector<std::string>& errors) {
  Checker c(file, content);
  if (!j.is_object()) {
    errors.push_back(file + ": a scenario is a JSON object");
    return false;
  }
  const std::set<std::string> top = {"name", "seed", "device", "save", "scene", "objects", "sceneName", "steps", "until"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!top.count(it.key())) c.error(it.key(), "unknown key");
  out.name = j.value("name", file);
  // Only the kind is checked here; runScenario() has already given the seed to the session, which
  // needs it on opening. The same goes for the device's language, memory and network.
  if (j.contains("seed")) {
    if (!j["seed"].is_number_unsigned()) c.error("seed", "expected a non-negative integer");
  }
  if (j.contains("device")) {
    const Json& d = j["device"];
    if (!d.is_object()) c.error("device", "expected an object");
    else {
      for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == "language") { if (!v.is_string()) c.error("device.language", "expected a language code"); }
        else if (k == "memoryMb") { if (!v.is_number_integer() || v.get<long long>() < 0) c.error("device.memoryMb", "expected a non-negative integer"); }
        else if (k == "online") { if (!v.is_boolean()) c.error("device.online", "expected true or false"); }
        else if (k == "screen") {
          // The size is tested before the elements are read, so v[0] and v[1] exist by the time
          // they are looked at.
          if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
              v[0].get<int>() <= 0 || v[1].get<int>() <= 0)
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
      for (auto it = s.begin(); it != s.end(); ++it) {
        const Json& x = it.value();
        bool ok = (x.is_number() && std::isfinite(x.get<double>())) ||
                  (x.is_object() && x.size() == 1 && x.contains("protected") && x["protected"].is_number_integer());
        if (!ok) c.error("save." + it.key(), "expected a number or {\"protected\": integer}");
      }
      out.save = s;
    }
  }
  bool hasScene = j.contains("scene"), hasObjects = j.contains("objects");
  // Equal flags mean both keys or neither, and either case is an error.
  if (hasScene == hasObjects) c.error("scene", "give exactly one of \"scene\" and \"objects\"");
  LoadReport report;
  if (hasScene) {
    if (!j["scene"].is_string() || !content.hasScene(j["scene"].get<std::string>())) {
      c.error("scene", "not a scene of the content");
    } else {
      out.scene = j["scene"].get<std::string>();
      // Loaded here just to learn its object paths; the run loads the scene again by name.
      if (auto spec = content.loadScene(out.scene, report)) c.indexScene(spec->objects);
    }
  } else if (hasObjects) {
    auto objs = parseObjects(j["objects"], file, content, report);
    // If the objects did not parse, no paths are indexed, and the path checks below stay off. The
    // parser's own problems are reported instead.
    if (report.ok()) {
      out.inlineScene = std::make_shared<SceneSpec>();
      out.inlineScene->name = j.value("sceneName", std::string("Test"));
      out.inlineScene->file = file;
      out.inlineScene->objects = std::move(objs);
      c.indexScene(out.inlineScene->objects);
    }
  }
  for (const auto& p : report.problems) errors.push_back(p.str());

  if (!j.contains("until") || !j["until"].is_number() || j["until"].get<double>() < 0)
    c.error("until", "expected the run's length in seconds");
  else
    out.until = j["until"].get<double>();

  if (j.contains("steps")) {
    if (!j["steps"].is_array()) c.error("steps", "expected an array");
    else {
      std::size_t i = 0;
      for (const auto& s : j["steps"]) {
        std::string where = "steps[" + std::to_string(i) + "]";
        Step st;
        // Counted before any of the `continue`s below, so a bad step does not shift the numbers of
        // those after it.
        st.index = i++;
        st.data = s;
        if (!s.is_object() || !s.contains("at") || !s["at"].is_number() || s["at"].get<double>() < 0) {
          c.error(where, "a step needs \"at\" (seconds)");
          continue;
        }
        st.at = s["at"].get<double>();
        if (st.at > out.until) c.error(where, "\"at\" is after \"until\"");
        // "at" and "arg" are not actions. An unknown key is not counted either, so a lone misspelt
        // action is reported twice: as an unknown step and as a step without exactly one action.
        int actions = 0;
        for (auto it = s.begin(); it != s.end(); ++it) {
          const std::string& k = it.key();
          if (k == "at") continue;
          if (k == "arg") {
            if (!s.contains("call")) c.error(where, "\"arg\" belongs to a \"call\"");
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
        const Json& v = s[st.action];
        std::string w = where + "." + st.action;
        if (st.action == "tap") { if (!v.is_string()) c.error(w, "expected an object path"); else c.checkPath(w, v.get<std::string>()); }
        else if (st.action == "call") { if (!v.is_string()) c.error(w, "expected path#Type.Operation"); else c.checkMember(w, v.get<std::string>(), true); }
        else if (st.action == "press" || st.action == "release" || st.action == "key") { if (!v.is_string() || v.get<std::string>().empty()) c.error(w, "expected a name"); }
        else if (st.action == "joystick") { if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) c.error(w, "expected [horizontal, vertical]"); }
        else if (st.action == "move") {
          if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !isVec3(v[1])) c.error(w, "expected [path, [x, y, z]]");
          else c.checkPath(w, v[0].get<std::string>());
        }
        else if (st.action == "online" || st.action == "autopilot") { if (!v.is_boolean()) c.error(w, "expected true or false"); }
        else if (st.action == "expect") checkExpect(v, where, c);
        else if (st.action == "screenshot") {
          // The name becomes a file in the screenshot folder: no folder parts may ride in it.
          if (!v.is_string() || screenshotName(v.get<std::string>()).empty())
            c.error(w, "expected a file name ending in .png (letters, digits, '-', '_', '.'; no folders)");
        }
        // A step whose value was wrong is kept as well; its error already stops the scenario from
        // running.
        out.steps.push_back(std::move(st));
      }
    }
  }
  // The checker's errors come after the scene's own load problems, which may well be their cause.
  errors.insert(errors.end(), c.errors.begin(), c.errors.end());
  return errors.empty();
}

// ---- running ---------------------------------------------------------------------

std::string show(const Json& v) { return v.dump(); }

// Numbers match within `tol`, inclusive, and arrays element by element at equal length: [1,
// 2.00005, 3] matches [1, 2, 3] at 0.0001. Everything else, objects included, is compared exactly.
// A text such as "no such object" in place of a number or array therefore fails and is printed as
// the actual value.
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

// Carries out the steps of a checked scenario. The caller's frame loop must keep the order
// beforeFrame(), step, afterFrame(), then run() for the steps that are due. It refers to the
// session and its engine, so it must be destroyed before them.
class Runner {
 public:
  Runner(GameSession& s, const std::string& file, std::filesystem::path shotDir, std::ostream& out)
      : s_(s), e_(s.engine()), file_(file), out_(out), shotDir_(std::move(shotDir)) {}
  int failures = 0;
  // The autopilot reads what the last frame left and sets the inputs for the next.
  // Its goal follows the scene: what a person would be after in each.
  void beforeFrame() {
    if (!pilot_) return;
    // pilotScene_ is emptied when the autopilot is switched on, so a goal is set before its first
    // update. On a later scene change the old goal's inputs are released before the new goal takes
    // over.
    if (pilotScene_ != e_.scenes().activeSceneName()) {
      pilotScene_ = e_.scenes().activeSceneName();
      pilot_->release();
      pilot_->setGoal(levelGoal(e_));
    }
    pilot_->update();
  }
  // A key tapped before a frame goes up once that frame has seen it.
  void afterFrame() {
    // The list was filled by steps run after the previous frame, so the frame just finished has
    // seen these keys down.
    for (const auto& k : releaseKeys_) e_.input().releaseKey(k);
    releaseKeys_.clear();
  }

  // For an expectation that does not hold. problem() is for a step that could not be carried out;
  // both add to the count that decides the exit status.
  void fail(const Step& st, const std::string& key, const Json& want, const Json& got) {
    ++failures;
    out_ << file_ << ": step " << st.index << " (at " << st.at << " s): " << key << ": expected " << show(want)
         << ", actual " << show(got) << "\n";
  }
  void problem(const Step& st, const std::string& what) {
    ++failures;
    out_ << file_ << ": step " << st.index << " (at " << st.at << " s): " << what << "\n";
  }

  Component* component(const std::string& path, const std::string& type) {
    SceneObject* o = e_.findByPath(path);
    const TypeInfo* t = e_.types().find(std::string_view(type));
    return o && t ? o->getComponent(*t) : nullptr;
  }

  // Relies on checkMember() having accepted `ref`: neither the split nor the field lookup is
  // tested again. What can still go wrong in the run is an object or component that is not there
  // at this moment; then `err` is set and the result is null.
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
    if (st.action == "call") {
      MemberRef m;
      splitMember(v.get<std::string>(), m);
      Component* c = component(m.path, m.type);
      if (!c) return problem(st, "call " + v.get<std::string>() + ": no such component");
      // Not tested for null: checkMember() has already refused unknown operations.
      const OpInfo* op = c->typeInfo().op(m.member);
      Arg arg;
      if (st.data.contains("arg")) {
        const Json& a = st.data["arg"];
        // The operation's declared kind decides how "arg" is read. A value of another kind does
        // not fail the step but becomes 0, an empty string, false or a null reference. For Int, a
        // fraction is cut off: 2.9 is passed as 2.
        switch (op->arg) {
          case ArgKind::Int: arg = a.is_number() ? static_cast<int>(a.get<double>()) : 0; break;
          case ArgKind::Float: arg = a.is_number() ? a.get<float>() : 0.0f; break;
          case ArgKind::String: arg = a.is_string() ? a.get<std::string>() : std::string(); break;
          case ArgKind::Bool: arg = a.is_boolean() && a.get<bool>(); break;
          case ArgKind::Object: arg = Ref<SceneObject>(a.is_string() ? e_.findByPath(a.get<std::string>()) : nullptr); break;
          case ArgKind::Component: {
            MemberRef r;
            std::string s = a.is_string() ? a.get<std::string>() : "";
            // A component argument is written "path#Type" with no member, so splitMember(), which
            // insists on a dot, cannot be used.
            auto hash = s.find('#');
            arg = Ref<Component>(hash == std::string::npos ? nullptr : component(s.substr(0, hash), s.substr(hash + 1)));
            break;
          }
          case ArgKind::None: break;
        }
      }
      op->call(*c, arg);
    } else if (st.action == "move") {
      SceneObject* o = e_.findByPath(v[0].get<std::string>());
      if (!o) return problem(st, "move: no object at \"" + v[0].get<std::string>() + "\"");
      o->setPosition({v[1][0].get<float>(), v[1][1].get<float>(), v[1][2].get<float>()});
    } else if (st.action == "expect") {
      expect(st, v);
    } else if (st.action == "tap") {
      Button* b = buttonAt(e_, v.get<std::string>());
      if (!b) return problem(st, "tap: no button at \"" + v.get<std::string>() + "\"");
      // A hidden or non-interactable button ignores the tap, and one under a panel never
      // gets it, as a player's would be.
      TapResult r = tapWidget(e_, b->object());
      // A covered tap is noted but not counted as a failure. A scenario that depends on the tap
      // has to check its effect with an "expect".
      if (!r.coveredBy.empty()) s_.note("tap " + v.get<std::string>() + ": refused, covered by " + r.coveredBy);
    } else if (st.action == "screenshot") {
      // Made at the first screenshot and kept for later ones, so a scenario without screenshots
      // does not build a painter.
      if (!painter_) painter_ = std::make_unique<ScenePainter>(gamePictureHooks());
      std::filesystem::path file = shotDir_ / screenshotName(v.get<std::string>());
      std::string err;
      if (!writeScreenshot(e_, *painter_, file, err)) return problem(st, "screenshot: " + err);
      s_.note("screenshot " + file.string());
    } else if (st.action == "press") {
      e_.input().setButtonDown(v.get<std::string>());
    } else if (st.action == "release") {
      e_.input().setButtonUp(v.get<std::string>());
    } else if (st.action == "key") {
      // A key tap: down on this frame, up again on the next.
      e_.input().pressKey(v.get<std::string>());
      releaseKeys_.push_back(v.get<std::string>());
    } else if (st.action == "joystick") {
      e_.input().setAxis("Horizontal", v[0].get<float>());
      e_.input().setAxis("Vertical", v[1].get<float>());
    } else if (st.action == "autopilot") {
      // Switching on what is on, or off what is off, does nothing, so a running autopilot keeps
      // its goal and state.
      if (v.get<bool>() && !pilot_) {
        pilot_ = std::make_unique<Autopilot>(e_);
        pilotScene_.clear();
        pilot_->onActivity = [this](const std::string& what) { s_.note("autopilot " + what); };
      } else if (!v.get<bool>() && pilot_) {
        // Released first, so the inputs it was holding do not stay set after it has gone.
        pilot_->release();
        pilot_.reset();
      }
    } else if (st.action == "online") {
      e_.services().system().setOnline(v.get<bool>());
    } else {
      problem(st, "\"" + st.action + "\" is not available in this build");
    }
  }

  void expect(const Step& st, const Json& e) {
    // Read before the loop, so it covers the whole block wherever it stands in it. It applies to
    // timeScale, position, scale, field and saved; the other expectations are compared exactly.
    double tol = e.value("tolerance", 1e-4);
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      const Json& v = it.value();
      if (k == "scene") {
        Json got = e_.scenes().activeSceneName();
        if (got != v) fail(st, "scene", v, got);
      } else if (k == "timeScale") {
        Json got = e_.clock().timeScale();
        if (!closeEnough(v, got, tol)) fail(st, "timeScale", v, got);
      } else if (k == "active") {
        for (auto p = v.begin(); p != v.end(); ++p) {
          SceneObject* o = e_.findByPath(p.key());
          // A missing object gives a text, which equals neither true nor false. Expecting `false`
          // therefore needs the object to exist and be inactive.
          Json got = o ? Json(o->activeInHierarchy()) : Json("no such object");
          if (got != p.value()) fail(st, "active." + p.key(), p.value(), got);
        }
      } else if (k == "text") {
        for (auto p = v.begin(); p != v.end(); ++p) {
          Component* c = component(p.key(), "Text");
          const FieldInfo* f = c ? c->typeInfo().field("text") : nullptr;
          Json got = f ? f->get(*c) : Json("no Text on this object");
          if (got != p.value()) fail(st, "text." + p.key(), p.value(), got);
        }
      } else if (k == "position" || k == "scale") {
        for (auto p = v.begin(); p != v.end(); ++p) {
          SceneObject* o = e_.findByPath(p.key());
          Json got = "no such object";
          if (o) {
            Vec3 x = k == "position" ? o->position() : o->localScale();
            got = Json::array({x.x, x.y, x.z});
          }
          if (!closeEnough(p.value(), got, tol)) fail(st, k + "." + p.key(), p.value(), got);
        }
      } else if (k == "field") {
        for (auto p = v.begin(); p != v.end(); ++p) {
          std::string err;
          Json got = readMember(p.key(), err);
          // The reason takes the place of the value, so the failure line prints it as what was
          // found.
          if (!err.empty()) got = err;
          if (!closeEnough(p.value(), got, tol)) fail(st, "field." + p.key(), p.value(), got);
        }
      } else if (k == "saved") {
        for (auto p = v.begin(); p != v.end(); ++p) {
          // Values read as the game reads them (an absent key reads 0); null asks for absence.
          const Json& want = p.value();
          // The form of the wanted value picks the store and the reader: 5 reads an integer, 0.5 a
          // float, {"protected": 5} the protected store. A key that was not written passes for 0
          // as well as for null; one saved as 0 passes for 0 but fails for null.
          Json got;
          if (want.is_object()) {
            auto& pp = e_.protectedPrefs();
            got = want["protected"].is_null() ? (pp.hasKey(p.key()) ? Json{{"protected", pp.getInt(p.key())}}
                                                                      : Json{{"protected", nullptr}})
                                              : Json{{"protected", pp.getInt(p.key())}};
          } else if (want.is_null()) {
            got = e_.prefs().hasKey(p.key()) ? Json("present") : Json();
          } else if (want.is_number_integer()) {
            got = e_.prefs().getInt(p.key());
          } else {
            got = e_.prefs().getFloat(p.key());
          }
          if (!closeEnough(want, got, tol)) fail(st, "saved." + p.key(), want, got);
        }
      } else if (k == "log") {
        for (const auto& line : v)
          if (!e_.log().contains(line.get<std::string>())) fail(st, "log", line, "no such line");
      } else if (k == "analytics") {
        // Names are looked up one by one, so the order of the list does not matter.
        for (const auto& name : v)
          if (!e_.services().analytics().contains(name.get<std::string>())) fail(st, "analytics", name, "not sent");
      } else if (k == "ads") {
        for (const auto& name : v)
          if (e_.services().ads().count(std::string_view(name.get<std::string>())) == 0)
            fail(st, "ads", name, "not requested");
      }
    }
  }

 private:
  GameSession& s_;
  Engine& e_;
  std::string file_;
  std::ostream& out_;
  std::vector<std::string> releaseKeys_;
  std::unique_ptr<Autopilot> pilot_;
  // The scene the autopilot's goal was made for; empty means a goal is still to be set.
  std::string pilotScene_;
  std::filesystem::path shotDir_;
  std::unique_ptr<ScenePainter> painter_;
};

// The way the number is written decides its type: 100 is saved as an integer, 100.0 as a float.
// Keys not listed keep what the opened save holds.
void applySave(Engine& e, const Json& save) {
  for (auto it = save.begin(); it != save.end(); ++it) {
    const Json& v = it.value();
    if (v.is_object()) e.protectedPrefs().setInt(it.key(), v["protected"].get<int>());
    else if (v.is_number_integer()) e.prefs().setInt(it.key(), v.get<int>());
    else e.prefs().setFloat(it.key(), v.get<float>());
  }
}

}  // namespace

// Returns 2 when the session cannot be opened or the scenario is faulty, 1 when steps failed and 0
// when it passed.
int runScenario(const Json& j, const std::string& file, const SessionOptions& base, std::ostream& out,
                std::ostream& err) {
  // The device comes first: the session is opened with it, and the file is then checked
  // against that session's own types and content before anything runs.
  SessionOptions o = base;
  // A value of the wrong kind is passed over here and reported by parseScenario() once the session
  // is open.
  if (j.is_object()) {
    if (j.contains("seed") && j["seed"].is_number_unsigned()) o.seed = j["seed"].get<std::uint64_t>();
    const Json d = j.value("device", Json::object());
    if (d.is_object()) {
      if (d.contains("language") && d["language"].is_string()) o.language = d["language"].get<std::string>();
      if (d.contains("memoryMb") && d["memoryMb"].is_number_integer()) o.memoryMb = d["memoryMb"].get<int>();
      if (d.contains("online") && d["online"].is_boolean()) o.offline = !d["online"].get<bool>();
    }
  }
  auto session = GameSession::open(o, out, err);
  if (!session) return 2;
  Parsed p;
  std::vector<std::string> errors;
  if (!parseScenario(j, file, session->content(), p, errors)) {
    for (const auto& e : errors) err << e << "\n";
    return 2;
  }
  Engine& e = session->engine();
  if (p.device.contains("screen")) e.screen().setSize(p.device["screen"][0].get<int>(), p.device["screen"][1].get<int>());
  // Screen size and save are set before the scene is loaded, so its objects find them in place
  // from the start.
  applySave(e, p.save);
  if (p.inlineScene) e.scenes().loadSpec(p.inlineScene);
  else e.scenes().loadScene(p.scene);

  session->note("scenario " + p.name);
  Runner runner(*session, file, o.screenshotDir.empty() ? std::filesystem::path(".") : o.screenshotDir, out);
  std::size_t next = 0;
  // The loop below looks only at the next step, so a late one listed early would hold up those
  // behind it. The sort is stable: steps with the same time run in file order, which lets a
  // "press" be followed by an "expect" at the same moment.
  std::stable_sort(p.steps.begin(), p.steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  while (true) {
    runner.beforeFrame();
    session->step();
    // Must come before this frame's steps: a key pressed by them would otherwise be lifted again
    // before a frame had seen it.
    runner.afterFrame();
    // Steps run after the frame that reaches their time, so a step at 0 follows the first frame,
    // and input it sets is seen by the second. The 1e-9 makes up for frame times that add up to
    // slightly less than the wanted moment.
    double t = session->gameTime();
    while (next < p.steps.size() && p.steps[next].at <= t + 1e-9) runner.run(p.steps[next++]);
    // Tested after a frame, so at least one is played even when "until" is 0.
    if (t + 1e-9 >= p.until && next >= p.steps.size()) break;
  }
  if (runner.failures) {
    out << file << ": " << runner.failures << " expectation(s) failed\n";
    return 1;
  }
  session->note("scenario passed");
  return 0;
}

// The path serves as the prefix of error messages and as the scenario's name when it gives none.
int runScenarioFile(const std::filesystem::path& file, const SessionOptions& base, std::ostream& out,
                    std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "kalkan: cannot read " << file.string() << "\n";
    return 2;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions turned off, a syntax error yields a discarded value, which the next test
  // catches.
  Json j = Json::parse(ss.str(), nullptr, false);
  if (j.is_discarded()) {
    err << file.string() << ": not valid JSON\n";
    return 2;
  }
  return runScenario(j, file.string(), base, out, err);
}

}  // namespace kalkan
