/*
 * Plays one scenario on a game session from start to exit code. The file's JSON becomes session
 * options first, because the session has to be open before the steps can be checked against its
 * content. The starting save, the scene and the recording are then set up in that order, and a
 * loop alternates frames with the steps that have come due. Each step goes through Runner to the
 * functions of its kind, which report back through its check, fail and problem methods. The shared
 * killed and stopped flags end the loop, and the failure count decides the result.
 */
#include "app/scenario/ScenarioRun.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/Game.h"
#include "app/scenario/Recorder.h"
#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioCheck.h"
#include "app/scenario/ScenarioKinds.h"
#include "app/WindowModule.h"
#include "platform/input/Input.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Screen.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "settings/Dil.h"

namespace kalkan {

namespace {

std::string shown(const std::string& s) { return printable(s); }

// Numbers match within the tolerance whether integer or float, and arrays match entry by entry
// under the same rule: want [1, 2] accepts [1.0005, 2] at 0.001 but refuses [1, 2, 0]. Anything
// else, objects included, must be equal exactly, so the tolerance does not reach numbers inside an
// object.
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

// The starting save is committed before the run, as a save found on disk would be.
void applySave(GameSession& s, const Json& save) {
  Engine& e = s.engine();
  for (auto it = save.begin(); it != save.end(); ++it) {
    const Json& v = it.value();
    // This test must come before the plain object one, since a tampered entry is an object too.
    // Only the presence of the key counts, not its value.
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
    // mkdtemp replaces the X characters in place, so the path has to be a writable string of its
    // own. If it fails, dir stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "kalkan-scenario-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~ScratchSave() {
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// The device comes first: the session is opened with it, and the file is checked against
// that session's own types and content only then, so a value the checker will refuse is
// simply not taken here.
SessionOptions deviceOptions(const Json& j, SessionOptions o) {
  // Anything of the wrong type or out of range leaves the option as the caller gave it. The early
  // return also protects the value() call below, which throws on JSON that is not an object.
  if (!j.is_object()) return o;
  if (j.contains("seed") && j["seed"].is_number_unsigned()) o.seed = j["seed"].get<std::uint64_t>();
  const Json d = j.value("device", Json::object());
  if (!d.is_object()) return o;
  if (d.contains("language") && d["language"].is_string()) o.language = d["language"].get<std::string>();
  if (d.contains("memoryMb") && isIntIn(d["memoryMb"], 0, 1 << 30)) o.memoryMb = d["memoryMb"].get<int>();
  // The scenario says online, the options say offline, hence the negation.
  if (d.contains("online") && d["online"].is_boolean()) o.offline = !d["online"].get<bool>();
  if (d.contains("loadSeconds") && isSecondsIn(d["loadSeconds"], 3600)) o.loadSeconds = d["loadSeconds"].get<float>();
  // Only there to receive the parsed result: the test asks whether the name is known, and the
  // option keeps the text itself.
  AdvertViewer viewer;
  if (d.contains("adverts") && d["adverts"].is_string() && advertViewerFrom(d["adverts"].get<std::string>(), viewer))
    o.adverts = d["adverts"].get<std::string>();
  if (d.contains("advertCap") && isIntIn(d["advertCap"], 0, 1000000)) o.advertCap = d["advertCap"].get<int>();
  if (d.contains("advertScreen") && d["advertScreen"].is_boolean()) o.advertScreen = d["advertScreen"].get<bool>();
  return o;
}

}  // namespace

// One line without indentation. Bytes that are not valid UTF-8 are replaced, since dump would
// otherwise throw while a failure is being reported.
std::string shownJson(const Json& v) { return printable(v.dump(-1, ' ', false, Json::error_handler_t::replace)); }

// Holds references to the session, its engine and the output stream, so all three must outlive the
// runner.
Runner::Runner(GameSession& s, const std::string& file, std::filesystem::path shotDir, std::ostream& out)
    : s_(s), e_(s.engine()), file_(file), out_(out), shotDir_(std::move(shotDir)) {}
// Defined here because the header only declares PictureWriter, and the unique_ptr needs the full
// type to delete it.
Runner::~Runner() = default;

void Runner::beforeFrame() { s_.drivePilot(); }

void Runner::afterFrame() {
  for (const auto& k : releaseKeys_) e_.module<Input>().releaseKey(k);
  // Without this the same keys would be released again after every later frame.
  releaseKeys_.clear();
}

void Runner::run(const Step& st) {
  // Checked before the run: only expectations on what reached disk follow a kill.
  if (killed && !st.kind->afterKill) return;
  // The recorder hears of a step before it runs, so the step that kills the game still reaches it.
  // The steps after the kill do not.
  if (Recorder* rec = s_.recorder(); rec && !killed) rec->scenarioStep(*st.kind, st.data);
  st.kind->run(*this, st);
}

void Runner::fail(const Step& st, const std::string& key, const Json& want, const Json& got) {
  ++failures;
  out_ << shown(file_) << ": step " << st.index << " (at " << st.at << " s): " << shown(key) << ": expected "
       << shownJson(want) << ", actual " << shownJson(got) << "\n";
}

// For a failure that has no wanted and actual value to set side by side; it counts the same as one
// from fail().
void Runner::problem(const Step& st, const std::string& what) {
  ++failures;
  out_ << shown(file_) << ": step " << st.index << " (at " << st.at << " s): " << shown(what) << "\n";
}

// Reads the game once per alternative, because the reading may depend on the shape asked for, and
// stops at the first match. With oneOf [1, 2] and a game holding 2, the first comparison fails,
// the second passes and nothing is reported. If none match, the failure shows the whole wanted
// value beside the reading made for the first alternative.
void Runner::check(const Step& st, const std::string& key, const Json& want, double tol,
                   const std::function<Json(const Json&)>& got) {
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

// Null when the object, the type or the component on it is missing; the caller cannot tell which.
Component* Runner::component(const std::string& path, const std::string& type) {
  SceneObject* o = e_.findAny(path);
  const TypeInfo* t = e_.types().find(std::string_view(type));
  return o && t ? o->component(*t) : nullptr;
}

// Failure is told by err, not by the null returned with it. On success err is left untouched, so
// pass it in empty.
Json Runner::readMember(const std::string& ref, std::string& err) {
  MemberRef m;
  splitMember(ref, m);
  const TypeInfo* t = e_.types().find(std::string_view(m.type));
  // No path means a static field, read from the type without looking for an object.
  if (m.path.empty()) {
    const StaticFieldInfo* f = t ? t->staticField(m.member) : nullptr;
    if (!f) {
      err = "no static field";
      return {};
    }
    return f->get();
  }
  Component* c = component(m.path, m.type);
  if (!c) {
    err = "no " + m.type + " on \"" + m.path + "\"";
    return {};
  }
  return c->typeInfo().field(m.member)->get(*c);
}

// The writer is made once and kept for the runner's life. A failed attempt leaves pictures_ null,
// so the next call tries again.
PictureWriter* Runner::pictures(std::string& err) {
  if (!pictures_) {
    WindowModule* drawing = windowModule(err);
    if (drawing) pictures_ = drawing->pictureWriter();
  }
  return pictures_.get();
}

int runScenario(const Json& j, const std::string& file, const SessionOptions& base, std::ostream& out,
                std::ostream& err) {
  SessionOptions o = deviceOptions(j, base);
  // Without --save-dir a run gets a save folder of its own, so that what reaches disk (and
  // what a kill leaves there) can be read back.
  std::optional<ScratchSave> scratch;
  // The folder's holder is declared before the session, so on every return the session is
  // destroyed first and the folder removed after it. It is built in place, as the destructor of a
  // copy would delete the folder early.
  if (o.saveDir.empty()) {
    scratch.emplace();
    o.saveDir = scratch->dir;
  }
  int status = kExitOk;
  auto session = GameSession::open(o, out, err, &status);
  if (!session) return status;
  Parsed p;
  std::vector<std::string> errors;
  if (!parseScenario(j, file, session->content(), p, errors)) {
    for (const auto& e : errors) err << e << "\n";
    return kExitUsage;
  }
  // A scenario that takes pictures cannot be played without what draws them.
  const bool draws = std::any_of(p.steps.begin(), p.steps.end(), [](const Step& st) { return st.kind->draws; });
  if (draws && !requireWindowModule(err)) return kExitUsage;
  Engine& e = session->engine();
  // Screen size and save go in before the scene loads, so the scene starts with both in place.
  if (p.device.contains("screen")) e.module<Screen>().setSize(p.device["screen"][0].get<int>(), p.device["screen"][1].get<int>());
  applySave(*session, p.save);
  if (p.inlineScene) {
    e.module<SceneLoader>().loadSpec(p.inlineScene);
  } else {
    if (p.scene != session->content().firstScene()) Dil::applyLanguageRule(e);  // no menu before it to choose the language
    e.module<SceneLoader>().loadScene(p.scene);
  }

  session->note("scenario " + p.name);
  // The recording opens with the same source of the scene as this run: its objects written out, or
  // its name.
  Json sceneKeys = Json::object();
  if (p.inlineScene) {
    sceneKeys["objects"] = j["objects"];
    if (j.contains("sceneName")) sceneKeys["sceneName"] = j["sceneName"];
  } else {
    sceneKeys["scene"] = p.scene;
  }
  if (!session->startRecording(sceneKeys, "recording of " + p.name)) return session->finish(kExitUsage, !scratch);
  Runner runner(*session, file, o.screenshotDir.empty() ? std::filesystem::path(".") : o.screenshotDir, out);
  if (p.autopilot) session->setAutopilot(true);
  // Shared by both loops below, so each step is handed to the runner once, in order.
  std::size_t next = 0;
  while (!runner.killed && !runner.stopped) {
    runner.beforeFrame();
    session->step();
    runner.afterFrame();
    // Time is read after the frame, so even a step at 0 runs once the first frame has been played,
    // not before it.
    double t = session->gameTime();
    // The small margin absorbs rounding in summed frame times: ten frames of 0.1 add up to
    // 0.9999999999999999, and a step at 1 would otherwise wait one more frame. Several steps may
    // run after the same frame.
    while (next < p.steps.size() && p.steps[next].at <= t + 1e-9 && !runner.killed && !runner.stopped)
      runner.run(p.steps[next++]);
    // Both conditions must hold: with until at 5 and a last step at 8, play goes on to 8.
    if (t + 1e-9 >= p.until && next >= p.steps.size()) break;
  }
  // After a kill the game is gone: the remaining steps read what it left on disk.
  while (next < p.steps.size() && !runner.stopped) runner.run(p.steps[next++]);
  const int result = runner.failures ? kExitFailed : kExitOk;
  if (runner.failures) out << shown(file) << ": " << runner.failures << " expectation(s) failed\n";
  else session->note("scenario passed");
  // A killed session is not finished, which would act on a game that has already ended. A scratch
  // folder's place is not announced, since it is removed on return.
  return runner.killed ? result : session->finish(result, /*sayWhere=*/!scratch);
}

// A file that cannot be read or parsed ends here with the usage code, before a session is opened.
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
