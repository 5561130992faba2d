/*
 * Defines the vocabulary of scenarios as two tables, one of steps and one of expectations, whose
 * rows join a JSON key to the functions behind it. Check functions work before the run and report
 * to a Checker; run functions read the same JSON later and rely on those checks, so they test for
 * what can change during play, such as a missing object, but not for shapes. Record functions go
 * the other way and write what a session saw as steps that can be run again. The "expect" step
 * ties the tables together by looking up the expectation for each of its keys.
 */
#include "app/scenario/ScenarioKinds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "app/Game.h"
#include "app/WindowModule.h"
#include "app/scenario/Fingerprint.h"
#include "app/scenario/Recorder.h"
#include "app/scenario/ScenarioCheck.h"
#include "app/scenario/ScenarioRun.h"
#include "platform/input/Input.h"
#include "platform/load/SceneLoader.h"
#include "platform/reflect/ObjectRef.h"
#include "platform/scene/Screen.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

namespace kalkan {

namespace {

// A file name for a screenshot that stays inside its folder: a bare name ending in
// ".png", without folder parts. Empty when the name is refused.
std::string screenshotName(const std::string& name) {
  // The length test comes first, so size() - 4 can't wrap around. The shortest name that passes is
  // one like "a.png".
  if (name.size() < 5 || name.size() > 200 || name.compare(name.size() - 4, 4, ".png") != 0) return {};
  if (name.front() == '.') return {};
  // A list of permitted characters leaves no room for slashes, backslashes or drive colons. The
  // cast is needed because isalnum is undefined for negative char values.
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return {};
  return name;
}

using K = InputEvent::Kind;

std::string shown(const std::string& s) { return printable(s); }
bool isBool(const Json& v) { return v.is_boolean(); }
bool isText(const Json& v) { return v.is_string(); }
bool isName(const Json& v) { return v.is_string() && !v.get<std::string>().empty(); }
// The same limits as "screen" under "device", so a size recorded in one place is valid in the
// other.
bool isScreenSize(const Json& v) {
  return v.is_array() && v.size() == 2 && isIntIn(v[0], 1, 100000) && isIntIn(v[1], 1, 100000);
}
// `from` skips leading entries: for ["began", 0, 10, 20] a start of 2 gives (10, 20). The caller
// must know that two numbers follow.
Vec2 vec2(const Json& v, std::size_t from = 0) { return {v[from].get<float>(), v[from + 1].get<float>()}; }

// An input's number: a whole one without its ".0", which an input reads the same.
Json inputNumber(float v) {
  // 12.0 becomes 12, while 0.5 stays a float. Below 1e7 whole floats are exact, so the conversion
  // loses nothing, and the limit keeps the cast well inside the integer's range.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e7f) return static_cast<std::int64_t>(v);
  return floatJson(v);
}
Json inputPoint(Vec2 p) { return Json::array({inputNumber(p.x), inputNumber(p.y)}); }

// The input event of one kind, or null.
const InputEvent* inputOf(const Seen& seen, K kind) {
  // The pointer leads into `seen` and is good only as long as that is.
  const InputEvent* ev = std::get_if<InputEvent>(&seen);
  return ev && ev->kind == kind ? ev : nullptr;
}

// A step kind whose value is one shape, said as `expected`.
template <bool (*ok)(const Json&)>
void checkShape(const StepCheck& s, const char* expected) {
  if (!ok(s.value)) s.c.error(s.key, expected);
}

// ---- steps ---------------------------------------------------------------------------

void checkTap(const StepCheck& s) {
  // The path and the point are checked separately, so a step that is wrong in both reports both.
  if (!s.value.is_string()) s.c.error(s.key, "expected an object path");
  else s.c.checkPath(s.key, s.value.get<std::string>());
  if (s.step.contains("point") && !isVec2(s.step["point"])) s.c.error(s.where + ".point", "expected [x, y] in screen pixels");
}
// Works in two ways. With a "point" the position decides, and the path states which widget should
// be there. Without one the path finds the button, and the tap goes to its object.
void runTap(Runner& r, const Step& st) {
  Engine& e = r.engine();
  const std::string path = st.value().get<std::string>();
  if (st.data.contains("point")) {
    // A click where a person's landed: the widget on top there takes it.
    const Vec2 p = vec2(st.data["point"]);
    SceneObject* w = widgetAt(e, p);
    // A click that would land elsewhere is reported and not made, so that a changed layout doesn't
    // press a different widget and lead the run astray.
    if (!w || w->path() != path)
      return r.problem(st, "tap at [" + shownJson(st.data["point"][0]) + ", " + shownJson(st.data["point"][1]) + "]: lands on " +
                               (w ? "\"" + w->path() + "\"" : std::string("no widget")) + ", not \"" + path + "\"");
    clickAt(e, p);
    return;
  }
  // The path checks before the run also let through objects that appear later, so the button may
  // be missing at this moment.
  Button* b = buttonAt(e, path);
  if (!b) return r.problem(st, "tap: no button at \"" + path + "\"");
  // A hidden or non-interactable button ignores the tap, and one under a panel never
  // gets it, as a player's would be.
  TapResult t = tapWidget(e, b->object());
  // A covered tap goes into the session's notes and isn't reported as a problem; an expectation
  // has to show whether the tap mattered.
  if (!t.coveredBy.empty()) r.session().note("tap " + path + ": refused, covered by " + t.coveredBy);
}
// A tap that had a position is written with it, so its replay takes the "point" branch of runTap.
// An empty Json stands for no extra key.
void recordTap(Recording& r, const Seen& seen) {
  if (const auto* t = std::get_if<WidgetTapped>(&seen))
    r.write(t->widget->path(), t->point ? inputPoint(*t->point) : Json());
}

void checkCall(const StepCheck& s) {
  const Json& v = s.value;
  if (!v.is_string()) {
    s.c.error(s.key, "expected path#Type.Operation");
    return;
  }
  // The cast fits because checkMember, asked for Op, returns what the type's op() found.
  const auto* op = static_cast<const OpInfo*>(s.c.checkMember(s.key, v.get<std::string>(), Checker::Member::Op));
  if (!op) return;
  // Without an "arg" the one mistake possible is an operation that needs one; the message names
  // the kind it takes.
  if (!s.step.contains("arg")) {
    if (op->arg != ArgKind::None)
      s.c.error(s.key, "\"" + shown(v.get<std::string>()) + "\" takes " + argKindName(op->arg) + ": give it an \"arg\"");
    return;
  }
  const Json& arg = s.step["arg"];
  const std::string aw = s.where + ".arg";
  Checker& c = s.c;
  // Each kind has its own test, so that runCall can convert the value directly. An object or
  // component is checked by path, though it may still be gone when the step runs.
  switch (op->arg) {
    case ArgKind::None: c.error(aw, "the operation takes no argument"); break;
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
}
// The result of splitMember isn't tested, since checkCall has already split the same text. The
// component is tested, as it depends on the state of the game at this moment.
void runCall(Runner& r, const Step& st) {
  MemberRef m;
  splitMember(st.value().get<std::string>(), m);
  Component* c = r.component(m.path, m.type);
  if (!c) return r.problem(st, "call " + st.value().get<std::string>() + ": no such component");
  const OpInfo* op = c->typeInfo().op(m.member);
  // Stays in its default state when the step has no "arg", which checkCall permits only for
  // operations that take none.
  Arg arg;
  if (st.data.contains("arg")) {
    // The kinds and ranges were checked before the run.
    const Json& a = st.data["arg"];
    switch (op->arg) {
      case ArgKind::Int: arg = a.get<int>(); break;
      case ArgKind::Float: arg = a.get<float>(); break;
      case ArgKind::String: arg = a.get<std::string>(); break;
      case ArgKind::Bool: arg = a.get<bool>(); break;
      // If no object is found, the operation receives a reference made from a null pointer; the
      // step itself doesn't report it.
      case ArgKind::Object: arg = Ref<SceneObject>(r.engine().findAny(a.get<std::string>())); break;
      case ArgKind::Component: {
        const ObjectRef ref = parseRef(a.get<std::string>());
        arg = Ref<Component>(ref.hasType ? r.component(std::string(ref.path), std::string(ref.type)) : nullptr);
        break;
      }
      case ArgKind::None: break;
    }
  }
  op->call(*c, arg);
}
// What a scenario does to the game besides its inputs is written down as it is.
void recordAsItRuns(Recording& r, const Seen& seen) {
  const auto* run = std::get_if<ScenarioStepRun>(&seen);
  if (!run) return;
  // The step must contain the key that r.kind() names: this is a lookup on a const object, with no
  // fallback for a missing one.
  const Json& step = *run->step;
  const std::string extra(r.kind().extra);
  // `extra` is empty for kinds that have no second key, as with "move" and "set". "call" passes
  // its "arg" on if the step had one.
  r.write(step[std::string(r.kind().name)], !extra.empty() && step.contains(extra) ? step[extra] : Json());
}

// The tests run from left to right, so the entries are read only once there are exactly two.
void checkMove(const StepCheck& s) {
  const Json& v = s.value;
  if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !isVec3(v[1])) s.c.error(s.key, "expected [path, [x, y, z]]");
  else s.c.checkPath(s.key, v[0].get<std::string>());
}
void runMove(Runner& r, const Step& st) {
  const Json& v = st.value();
  SceneObject* o = r.engine().findAny(v[0].get<std::string>());
  // The object may have been removed, or may not have appeared yet, although its path passed the
  // check before the run.
  if (!o) return r.problem(st, "move: no object at \"" + v[0].get<std::string>() + "\"");
  o->setPosition({v[1][0].get<float>(), v[1][1].get<float>(), v[1][2].get<float>()});
}

// An empty object is refused, as a "set" that sets nothing would pass unnoticed.
void checkSet(const StepCheck& s) {
  const Json& v = s.value;
  if (!v.is_object() || v.empty()) {
    s.c.error(s.key, "expected {\"#Type.static\": value}");
    return;
  }
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string kw = s.key + "." + it.key();
    const auto* f = static_cast<const StaticFieldInfo*>(s.c.checkMember(kw, it.key(), Checker::Member::Settable));
    // A constant static has no setter. checkMember has reported it by now, and the loop goes on to
    // the remaining entries.
    if (!f || !f->set) continue;
    PlainValues reader(s.c.types());
    std::string err;
    // With apply false the setter goes through the value without storing it, so the same code that
    // sets it during the run judges it here. PlainValues turns down values that refer to objects,
    // components or assets.
    if (!f->set(it.value(), reader, err, /*apply=*/false)) s.c.error(kw, err);
  }
}
// The type and the field are used without a null test because checkSet has looked up the same
// names. A value that fails is reported, and the entries after it are still set.
void runSet(Runner& r, const Step& st) {
  const Json& v = st.value();
  for (auto it = v.begin(); it != v.end(); ++it) {
    MemberRef m;
    splitMember(it.key(), m);
    const StaticFieldInfo* f = r.engine().types().find(std::string_view(m.type))->staticField(m.member);
    PlainValues reader(r.engine().types());
    std::string err;
    if (!f->set(it.value(), reader, err, /*apply=*/true)) r.problem(st, "set " + it.key() + ": " + err);
  }
}

void checkName(const StepCheck& s) { checkShape<isName>(s, "expected a name"); }
void checkKeyName(const StepCheck& s) { checkShape<isName>(s, "expected a key name"); }
void checkSwitch(const StepCheck& s) { checkShape<isBool>(s, "expected true or false"); }
// Compared as JSON, so 1 or "true" won't do. These steps have no off state; the value is there
// because a JSON key needs one.
void checkTrue(const StepCheck& s) {
  if (s.value != Json(true)) s.c.error(s.key, "expected true");
}

void runPress(Runner& r, const Step& st) { r.engine().module<Input>().setButtonDown(st.value().get<std::string>()); }
void runRelease(Runner& r, const Step& st) { r.engine().module<Input>().setButtonUp(st.value().get<std::string>()); }
void runKey(Runner& r, const Step& st) {
  // A key tap: down on this frame, up again on the next.
  r.engine().module<Input>().pressKey(st.value().get<std::string>());
  r.releaseAfterFrame(st.value().get<std::string>());
}
// Unlike runKey this arranges no release, so the key stays down until a "keyUp" step.
void runKeyDown(Runner& r, const Step& st) { r.engine().module<Input>().pressKey(st.value().get<std::string>()); }
void runKeyUp(Runner& r, const Step& st) { r.engine().module<Input>().releaseKey(st.value().get<std::string>()); }
// An input that arrives under its name as it is.
template <K Kind>
void recordNamed(Recording& r, const Seen& seen) {
  if (const InputEvent* ev = inputOf(seen, Kind)) r.write(std::string(ev->name));
}

void checkTouch(const StepCheck& s) {
  // ["began"|"moved", finger, x, y] or ["ended"|"canceled", finger].
  const Json& v = s.value;
  // `phase` is filled only when the first two entries are sound. Otherwise it stays empty, which
  // is neither a move nor a lift.
  const bool ok = v.is_array() && !v.empty() && v[0].is_string() && v.size() >= 2 && isIntIn(v[1], 0, 1000);
  const std::string phase = ok ? v[0].get<std::string>() : "";
  const bool moves = phase == "began" || phase == "moved", lifts = phase == "ended" || phase == "canceled";
  // The size is tested before v[2] and v[3] are read. ["moved", 0, 10, 20] passes; ["ended", 0,
  // 10, 20] is refused, because a lift has no position of its own.
  if (!ok || !(moves || lifts) || (moves && !(v.size() == 4 && isFloat32(v[2]) && isFloat32(v[3]))) ||
      (lifts && v.size() != 2))
    s.c.error(s.key, "expected [\"began\" or \"moved\", finger, x, y] or [\"ended\" or \"canceled\", finger]");
}
void runTouch(Runner& r, const Step& st) {
  const Json& v = st.value();
  Input& in = r.engine().module<Input>();
  const std::string phase = v[0].get<std::string>();
  const int finger = v[1].get<int>();
  bool ok = true;
  // beginTouch hands out the finger's number itself. It has to equal the one in the step, or the
  // moves and lifts that follow would address some other finger.
  if (phase == "began") ok = in.beginTouch(vec2(v, 2)) == finger;
  else if (phase == "moved") ok = in.moveTouch(finger, vec2(v, 2));
  else if (phase == "ended") ok = in.endTouch(finger);
  else ok = in.cancelTouch(finger);
  // The remaining phases fail when Input doesn't accept the finger, for example in a move without
  // a "began" before it.
  if (!ok) r.problem(st, "touch " + phase + ": finger " + std::to_string(finger) + " is not where it was");
}
// Writes the same forms that checkTouch accepts. For moves the finger is also passed beside the
// value, to tell which moves belong together.
void recordTouch(Recording& r, const Seen& seen) {
  const InputEvent* ev = std::get_if<InputEvent>(&seen);
  if (!ev) return;
  switch (ev->kind) {
    // Moves of a finger between two frames add up to one move to where it ended.
    case K::TouchMoved: r.writeJoined(Json::array({"moved", ev->finger, inputNumber(ev->at.x), inputNumber(ev->at.y)}), ev->finger); break;
    case K::TouchBegan: r.write(Json::array({"began", ev->finger, inputNumber(ev->at.x), inputNumber(ev->at.y)})); break;
    case K::TouchEnded: r.write(Json::array({"ended", ev->finger})); break;
    case K::TouchCanceled: r.write(Json::array({"canceled", ev->finger})); break;
    default: break;
  }
}

void checkPointerDown(const StepCheck& s) {
  if (s.value.is_string()) s.c.checkPath(s.key, s.value.get<std::string>());
  else if (!s.value.is_null()) s.c.error(s.key, "expected an object path, or null for a press on nothing");
}
void runPointerDown(Runner& r, const Step& st) {
  const Json& v = st.value();
  SceneObject* o = v.is_null() ? nullptr : r.engine().findAny(v.get<std::string>());
  // A null in the step is a deliberate press on nothing, so it is kept apart from a path that
  // finds no object, which is a problem.
  if (!v.is_null() && !o) return r.problem(st, "pointerDown: no object at \"" + v.get<std::string>() + "\"");
  r.engine().module<Input>().pressOn(o);
}
void recordPointerDown(Recording& r, const Seen& seen) {
  // A press on nothing has no object and is written as null, the form runPointerDown reads back as
  // such.
  if (const InputEvent* ev = inputOf(seen, K::PointerDown)) r.write(ev->object ? Json(ev->object->path()) : Json());
}

void checkDrag(const StepCheck& s) { checkShape<isVec2>(s, "expected [dx, dy] in screen pixels"); }
void runDrag(Runner& r, const Step& st) { r.engine().module<Input>().dragBy(vec2(st.value())); }
void recordDrag(Recording& r, const Seen& seen) {
  if (const InputEvent* ev = inputOf(seen, K::Drag)) r.write(inputPoint(ev->at));
}

void runPointerUp(Runner& r, const Step&) { r.engine().module<Input>().release(); }
void recordPointerUp(Recording& r, const Seen& seen) {
  // The value is true because checkTrue accepts nothing else.
  if (inputOf(seen, K::PointerUp)) r.write(true);
}

void checkJoystick(const StepCheck& s) { checkShape<isVec2>(s, "expected [horizontal, vertical]"); }
// One step sets both axes, so an axis that should keep its value has to be repeated:
// ["Horizontal", "Vertical"] going from [1, 0] to [1, 0.5] still names the 1.
void runJoystick(Runner& r, const Step& st) {
  const Vec2 v = vec2(st.value());
  r.engine().module<Input>().setAxis("Horizontal", v.x);
  r.engine().module<Input>().setAxis("Vertical", v.y);
}
void recordJoystick(Recording& r, const Seen& seen) {
  // Only the value a frame sees counts: written once before it, as a change.
  const InputEvent* ev = inputOf(seen, K::Axis);
  // An axis event concerns one axis while the step holds two. The event therefore serves only as a
  // sign that something changed, and both values are read from Input. Other axes have no place in
  // this step and are passed over.
  if (!ev || (ev->name != "Horizontal" && ev->name != "Vertical")) return;
  const Input& in = r.engine().module<Input>();
  r.writeBeforeFrame(inputPoint({in.axis("Horizontal"), in.axis("Vertical")}));
}

void checkScreen(const StepCheck& s) { checkShape<isScreenSize>(s, "expected [width, height] in pixels"); }
void runScreen(Runner& r, const Step& st) {
  r.engine().module<Screen>().setSize(st.value()[0].get<int>(), st.value()[1].get<int>());
}
// A size set early lands in the document as "device": {"screen": [1280, 720]}, the form
// checkDevice accepts, and no step is written for it. Later changes become steps.
void recordScreen(Recording& r, const Seen& seen) {
  const auto* s = std::get_if<ScreenResized>(&seen);
  if (!s) return;
  // Before the first frame the screen is the device's.
  if (r.beforeFirstFrame()) r.document()["device"]["screen"] = Json::array({s->width, s->height});
  else r.write(Json::array({s->width, s->height}));
}

void runOnline(Runner& r, const Step& st) { r.session().setOnline(st.value().get<bool>()); }
void recordOnline(Recording& r, const Seen& seen) {
  if (const auto* n = std::get_if<NetworkSwitched>(&seen)) r.write(n->on);
}

void runAutopilot(Runner& r, const Step& st) { r.session().setAutopilot(st.value().get<bool>()); }
void recordAutopilot(Recording& r, const Seen& seen) {
  // Switching off before the first frame isn't covered by the document's key, which is written
  // just for on, so it becomes an ordinary step.
  const auto* a = std::get_if<AutopilotSwitched>(&seen);
  if (!a) return;
  // Switched on before the first frame: the replay does the same.
  if (r.beforeFirstFrame() && a->on) r.document()["autopilot"] = true;
  else r.write(a->on);
}

void checkScreenshot(const StepCheck& s) {
  // The name becomes a file in the screenshot folder: no folder parts may ride in it.
  if (!s.value.is_string() || screenshotName(s.value.get<std::string>()).empty())
    s.c.error(s.key, "expected a file name ending in .png (letters, digits, '-', '_', '.'; no folders)");
}
void runScreenshot(Runner& r, const Step& st) {
  // screenshotName gave a non-empty result in checkScreenshot, so this is a file directly inside
  // the folder and not the folder itself.
  const std::filesystem::path file = r.shotDir() / screenshotName(st.value().get<std::string>());
  std::string err;
  PictureWriter* pictures = r.pictures(err);
  // Pictures are drawn by the window module, which may fail to load; the step then reports the
  // reason and the run continues.
  if (!pictures) return r.problem(st, "screenshot: the window module did not load (" + err + ")");
  if (!pictures->write(r.engine(), file, 1, err)) return r.problem(st, "screenshot: " + err);
  r.session().note("screenshot " + file.string());
}

// Applying a fingerprint also brings the Checker's digests up to date, and the next one lists its
// changes against them. That works because parseScenario checks the steps in the order they run,
// not the order they are written.
void checkFingerprint(const StepCheck& s) {
  if (!applyFingerprintJson(s.value, s.c.digests))
    s.c.error(s.key, "expected {\"hash\": 16 hex digits, \"objects\": count, \"changed\": \"index:digest ...\"}");
}
// A replay that has drifted stops at the first fingerprint that differs, naming where.
void runFingerprint(Runner& r, const Step& st) {
  const Json& v = st.value();
  // Done before the comparison and even when the hashes agree, because the next fingerprint gives
  // only what changed since this one. Skipping it would leave the digests behind and make a later
  // first difference point to the wrong object.
  applyFingerprintJson(v, r.digests());  // checked before the run
  const StateFingerprint now = takeFingerprint(r.engine());
  if (now.hex() == v["hash"].get<std::string>()) return;
  std::string where = firstDifference(r.engine(), r.digests());
  // The hash can differ while the digests of the objects agree, so the message needs words for
  // that case too.
  if (where.empty()) where = "no object's digest shows it";
  r.problem(st, "fingerprint " + now.hex() + " differs from the recorded " + v["hash"].get<std::string>() +
                    ": the replay has drifted; first difference: " + where);
  // After a drift the later steps would act on a different game, and their failures would hide the
  // first one.
  r.stopped = true;
}
void recordFingerprint(Recording& r, const Seen& seen) {
  // Passes in the recording's digests, the counterpart of those that runFingerprint keeps up to
  // date in the replay.
  if (std::holds_alternative<FingerprintDue>(seen)) r.write(fingerprintJson(takeFingerprint(r.engine()), r.digests()));
}

void runKill(Runner& r, const Step&) {
  r.session().kill();
  // The flag tells the runner that the game is over; what may still follow was settled by
  // parseScenario before the run.
  r.killed = true;
}
void recordKill(Recording& r, const Seen& seen) {
  if (std::holds_alternative<SessionKilled>(seen)) r.write(true);
}

void checkExpect(const StepCheck& s) {
  const Json& e = s.value;
  if (!e.is_object()) {
    s.c.error(s.where, "\"expect\" must be an object");
    return;
  }
  for (auto it = e.begin(); it != e.end(); ++it) {
    // The place names the step and the expectation, as in "steps[3]: expect.text", and the check
    // functions add the inner key to it.
    const std::string w = s.where + ": expect." + it.key();
    const ExpectKind* kind = findExpectKind(it.key());
    if (!kind) s.c.error(w, "unknown expectation (the expectations: " + expectKindNames() + ")");
    else if (s.afterKill && !kind->afterKill) s.c.error(w, "after a kill only \"committed\" can be read");
    else kind->check(s.c, it.value(), w);
  }
}
// The tolerance is read before the loop, so it applies to all of the step's expectations wherever
// it stands among them. Without one, numbers may differ by 1e-4.
void runExpect(Runner& r, const Step& st) {
  const Json& e = st.value();
  const double tol = e.value("tolerance", 1e-4);
  // `kind` isn't tested for null because checkExpect has refused unknown keys. Its run function is
  // tested, since "tolerance" has none.
  for (auto it = e.begin(); it != e.end(); ++it)
    if (const ExpectKind* kind = findExpectKind(it.key()); kind->run) kind->run(r, st, it.value(), tol);
}
// What the session ended on: after a kill only what reached disk.
void recordExpect(Recording& r, const Seen& seen) {
  const auto* end = std::get_if<SessionEnded>(&seen);
  if (!end) return;
  Json expect = Json::object();
  // The flags must match exactly: a living session writes "scene", "saved" and the like but not
  // "committed", and a killed one writes "committed" alone. An expectation without a record
  // function is left out, as is one whose recorder returns null for having nothing to tell.
  for (const ExpectKind& kind : expectKinds())
    if (kind.record && kind.afterKill == end->killed)
      if (Json v = kind.record(r); !v.is_null()) expect[std::string(kind.name)] = std::move(v);
  r.write(std::move(expect));
}

// A row gives the name, the check, run and record functions, the extra key, and the flags
// afterKill, endsGame and draws. Names must differ, because a lookup takes the first match. "key"
// has no recorder: a recording has "keyDown" and "keyUp" for the two halves. "screenshot" has none
// either, as it isn't something a player does.
const StepKind kSteps[] = {
    {"tap", checkTap, runTap, recordTap, "point"},
    {"call", checkCall, runCall, recordAsItRuns, "arg"},
    {"press", checkName, runPress, recordNamed<K::ButtonDown>},
    {"release", checkName, runRelease, recordNamed<K::ButtonUp>},
    {"joystick", checkJoystick, runJoystick, recordJoystick},
    {"move", checkMove, runMove, recordAsItRuns},
    {"online", checkSwitch, runOnline, recordOnline},
    {"key", checkName, runKey},
    {"autopilot", checkSwitch, runAutopilot, recordAutopilot},
    {"expect", checkExpect, runExpect, recordExpect, {}, /*afterKill=*/true},
    {"kill", checkTrue, runKill, recordKill, {}, false, /*endsGame=*/true},
    {"set", checkSet, runSet, recordAsItRuns},
    {"screenshot", checkScreenshot, runScreenshot, nullptr, {}, false, false, /*draws=*/true},
    {"keyDown", checkKeyName, runKeyDown, recordNamed<K::KeyDown>},
    {"keyUp", checkKeyName, runKeyUp, recordNamed<K::KeyUp>},
    {"touch", checkTouch, runTouch, recordTouch},
    {"pointerDown", checkPointerDown, runPointerDown, recordPointerDown},
    {"drag", checkDrag, runDrag, recordDrag},
    {"pointerUp", checkTrue, runPointerUp, recordPointerUp},
    {"screen", checkScreen, runScreen, recordScreen},
    {"fingerprint", checkFingerprint, runFingerprint, recordFingerprint},
};

// ---- expectations --------------------------------------------------------------------

// {key: value}: each key checked by `checkKey`, each value passing `ok`.
using KeyCheck = void (*)(Checker&, const std::string& where, const std::string& key);
// The key and its value are checked one after the other, whatever the first check says.
// {"Menu/Gold": 5} under "text" can thus report both a path that doesn't exist and a value that
// isn't text.
void checkKeyed(Checker& c, const Json& v, const std::string& w, const char* shape, KeyCheck checkKey,
                bool (*ok)(const Json&), const char* expected) {
  if (!v.is_object()) {
    c.error(w, std::string("expected ") + shape);
    return;
  }
  for (auto p = v.begin(); p != v.end(); ++p) {
    const std::string pw = w + "." + p.key();
    checkKey(c, pw, p.key());
    c.checkValue(pw, p.value(), ok, expected);
  }
}
void anyKey(Checker&, const std::string&, const std::string&) {}
void pathKey(Checker& c, const std::string& w, const std::string& path) { c.checkPath(w, path); }
// For "field", whose value has the type of the field it names; a value of the wrong type shows up
// as a failed comparison in the run.
bool anyValue(const Json&) { return true; }
// Each key of the expectation compared with what `got(key, wanted)` reads.
template <typename F>
void expectEach(Runner& r, const Step& st, const std::string& name, const Json& v, double tol, F&& got) {
  // `got` receives the wanted value as well as the key. Most readers ignore it, but a stored value
  // has to be read differently depending on what is expected of it.
  for (auto p = v.begin(); p != v.end(); ++p)
    r.check(st, name + "." + p.key(), p.value(), tol, [&](const Json& want) { return got(p.key(), want); });
}

// Just the shape is checked; a name that is no scene fails when it is compared.
void checkScene(Checker& c, const Json& v, const std::string& w) { c.checkValue(w, v, isText, "a scene name"); }
void runScene(Runner& r, const Step& st, const Json& v, double tol) {
  r.check(st, "scene", v, tol, [&](const Json&) { return Json(r.engine().module<SceneLoader>().activeSceneName()); });
}
// In the same form that runScene compares, so a recorded value meets itself on replay.
Json recordScene(Recording& r) { return r.engine().module<SceneLoader>().activeSceneName(); }

void checkTimeScale(Checker& c, const Json& v, const std::string& w) { c.checkValue(w, v, isFloat32, "a number"); }
void runTimeScale(Runner& r, const Step& st, const Json& v, double tol) {
  r.check(st, "timeScale", v, tol, [&](const Json&) { return Json(r.engine().clock().timeScale()); });
}

void checkActive(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(c, v, w, "{path: true or false}", pathKey, isBool, "true or false");
}
void runActive(Runner& r, const Step& st, const Json& v, double tol) {
  expectEach(r, st, "active", v, tol, [&](const std::string& path, const Json&) {
    SceneObject* o = r.engine().findAny(path);
    // A text can't equal true or false, so a missing object fails the expectation either way, and
    // the message says why in place of the actual value.
    return o ? Json(o->active()) : Json("no such object");
  });
}

// What may not exist is not checked.
void checkExists(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(c, v, w, "{path: true or false}", anyKey, isBool, "true or false");
}
void runExists(Runner& r, const Step& st, const Json& v, double tol) {
  // Here a missing object is a proper answer, false, and not a failure in itself.
  expectEach(r, st, "exists", v, tol, [&](const std::string& path, const Json&) { return Json(r.engine().findAny(path) != nullptr); });
}

void checkTextOf(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(c, v, w, "{path: text}", pathKey, isText, "a text");
}
// Reads the text through the type's description, as "field" does for other members. The field is
// looked up only if the object has such a component.
void runTextOf(Runner& r, const Step& st, const Json& v, double tol) {
  expectEach(r, st, "text", v, tol, [&](const std::string& path, const Json&) {
    Component* c = r.component(path, "Text");
    const FieldInfo* f = c ? c->typeInfo().field("text") : nullptr;
    return f ? f->get(*c) : Json("no Text on this object");
  });
}
// A counter on screen: a shown text of digits (with separators), such as the gold, the
// draughts or the tournament's time.
bool isCounter(const std::string& t) {
  // At least one digit is required: "12:30" and "1,250" pass, "--" doesn't for want of a digit,
  // and "Level 3" fails at its first letter. An empty text fails as well.
  bool digit = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') digit = true;
    else if (!std::strchr(" .,:/%-+x", c)) return false;
  }
  return digit;
}
// Restricted to counters because they show the outcome of play. Two objects may share a path; the
// one findAny doesn't return is skipped, since a replay would read the other one's text under that
// name.
Json recordTextOf(Recording& r) {
  Json texts = Json::object();
  for (Text* t : r.engine().findAll<Text>()) {
    const std::string path = t->object().path();
    // Only a text its path finds again, and not a button's label.
    if (!isCounter(t->text()) || r.engine().findAny(path) != &t->object() || t->object().findAbove<Button>()) continue;
    texts[path] = t->text();
  }
  // Null rather than an empty object, so that recordExpect leaves the key out.
  return texts.empty() ? Json() : texts;
}

void checkVec3Of(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(c, v, w, "{path: [x, y, z]}", pathKey, isVec3, "[x, y, z]");
}
template <bool Position>
void runVec3Of(Runner& r, const Step& st, const Json& v, double tol) {
  // One function serves both expectations, and the flag picks the name shown in messages together
  // with the value read.
  expectEach(r, st, Position ? "position" : "scale", v, tol, [&](const std::string& path, const Json&) {
    SceneObject* o = r.engine().findAny(path);
    if (!o) return Json("no such object");
    // The position is the one setPosition changes in a "move" step; the scale is the object's
    // local one.
    const Vec3 x = Position ? o->position() : o->localScale();
    return Json::array({x.x, x.y, x.z});
  });
}

// Member::Field accepts both forms, so "#Type.static" can be expected here as well as a field on
// an object.
void checkField(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(
      c, v, w, "{\"path#Type.field\": value}",
      [](Checker& c, const std::string& pw, const std::string& ref) { c.checkMember(pw, ref, Checker::Member::Field); },
      anyValue, "a value");
}
void runField(Runner& r, const Step& st, const Json& v, double tol) {
  expectEach(r, st, "field", v, tol, [&](const std::string& ref, const Json&) {
    std::string err;
    Json got = r.readMember(ref, err);
    // A reading error takes the place of the value, so it appears as the actual value in the
    // failure.
    return err.empty() ? got : Json(err);
  });
}

void checkEnabled(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(
      c, v, w, "{\"path#Type\": true or false}",
      [](Checker& c, const std::string& pw, const std::string& ref) { c.checkComponent(pw, ref); }, isBool,
      "true or false");
}
void runEnabled(Runner& r, const Step& st, const Json& v, double tol) {
  expectEach(r, st, "enabled", v, tol, [&](const std::string& ref, const Json&) {
    const ObjectRef o = parseRef(ref);
    // A missing component gives a text below, which can't match a flag, so expecting false of
    // something absent fails too.
    Component* c = o.hasType ? r.component(std::string(o.path), std::string(o.type)) : nullptr;
    return c ? Json(c->enabled()) : Json("no such component");
  });
}

// Button names aren't compared with a list: an unknown one passes the check and is simply looked
// up in the run.
void checkButtons(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(
      c, v, w, "{button: true or false}",
      [](Checker& c, const std::string& pw, const std::string& name) {
        if (name.empty()) c.error(pw, "a button needs a name");
      },
      isBool, "true or false");
}
void runButtons(Runner& r, const Step& st, const Json& v, double tol) {
  expectEach(r, st, "buttons", v, tol,
             [&](const std::string& name, const Json&) { return Json(r.engine().module<Input>().buttonHeld(name)); });
}

// A stored value as an expectation shows it, from the entries of a store.
struct StoredValues {
  // Two maps, because a key in the plain store and the same key in the protected one are separate
  // entries.
  std::map<std::string, SaveStore::Entry> plain, prot;
  explicit StoredValues(const std::vector<SaveStore::Entry>& entries) {
    for (const auto& e : entries) (e.store == PrefStore::Protected ? prot : plain)[e.key] = e;
  }
  // What the game would read for the key, in the shape of `want`.
  Json read(const std::string& key, const Json& want) const {
    if (want.is_object()) {
      auto it = prot.find(key);
      // Mentioning "tampered" asks about the stored entry itself and not about what the game would
      // get. A broken entry then shows its raw value: with 50 stored and its check failing, the
      // result is {"protected": 50, "tampered": true}.
      if (want.contains("tampered")) {
        if (it == prot.end()) return Json{{"protected", nullptr}};
        if (it->second.valid) return Json{{"protected", it->second.intValue}};
        return Json{{"protected", it->second.rawValue}, {"tampered", true}};
      }
      // Without "tampered" an entry that fails its check counts as absent, as if it had not been
      // stored.
      const bool present = it != prot.end() && it->second.valid;
      // Null asks whether the value is there, so an entry that is present is shown with its number
      // and doesn't match.
      if (want["protected"].is_null()) return present ? Json{{"protected", it->second.intValue}} : Json{{"protected", nullptr}};
      // An absent value reads as 0, so {"protected": 0} is met by a missing key. To insist on
      // absence a scenario writes null instead.
      return Json{{"protected", present ? it->second.intValue : 0}};
    }
    auto it = plain.find(key);
    // The word "present" stands for whatever value there is, as it is enough to differ from null.
    if (want.is_null()) return it != plain.end() ? Json("present") : Json();
    // The wanted value's type selects how the entry is read. A key that is absent or stored as the
    // other type gives 0: if 5.0 is stored as a float and the integer 5 is wanted, the actual
    // value is 0 and the expectation fails.
    if (want.is_number_integer()) return it != plain.end() && it->second.type == PrefType::Int ? it->second.intValue : 0;
    return it != plain.end() && it->second.type == PrefType::Float ? it->second.floatValue : 0.0f;
  }
};

// Shared by "saved" and "committed". The `true` selects the wider rule for expectations, which
// allows null for absence.
void checkStored(Checker& c, const Json& v, const std::string& w) {
  checkKeyed(
      c, v, w, "{key: value}", [](Checker& c, const std::string& pw, const std::string& key) { c.checkSaveKey(pw, key); },
      [](const Json& y) { return isSaveValue(y, true); },
      "a 32-bit number, {\"protected\": integer} (with \"tampered\": true for one that fails its check) or null "
      "(absent)");
}
// As the game reads the store now.
void runSaved(Runner& r, const Step& st, const Json& v, double tol) {
  // The entries are taken once for the step, so its keys are compared against one state of the
  // store.
  const StoredValues values(r.session().store().entries());
  expectEach(r, st, "saved", v, tol, [&](const std::string& key, const Json& want) { return values.read(key, want); });
}
Json recordSaved(Recording& r) { return r.savedValues(r.session().store().entries()); }
// As the database on disk holds it.
void runCommitted(Runner& r, const Step& st, const Json& v, double tol) {
  std::string err;
  // Needs nothing but the folder, so it shows what would survive if the game stopped now, and
  // differs from "saved" while changes are still waiting to be written.
  const StoredValues values(SaveStore::readCommitted(r.session().store().folder(), err));
  // A database that can't be read must not pass for an empty one, where expected zeros and nulls
  // would be met.
  if (!err.empty()) return r.problem(st, "committed: cannot read the database: " + err);
  expectEach(r, st, "committed", v, tol, [&](const std::string& key, const Json& want) { return values.read(key, want); });
}
Json recordCommitted(Recording& r) {
  std::string err;
  return r.savedValues(SaveStore::readCommitted(r.session().store().folder(), err));
}

// How often a line was logged, an advert asked for, or an analytics event reported (once
// per report, however many services it went to).
std::size_t counted(Engine& e, const std::string& record, const std::string& name) {
  if (record == "log") return e.log().count(name);
  if (record == "ads") return e.module<Services>().ads().count(std::string_view(name));
  auto& a = e.module<Services>().analytics();
  // The larger of the two counts, not their sum: an event reported three times to both services is
  // counted 3 and not 6, and one that goes to a single service still counts in full.
  return std::max(a.count(name, "engine"), a.count(name, "mobile"));
}
std::map<std::string, std::size_t> analyticsCounts(Engine& e) {
  // An event that occurs several times is counted again and stored under the same name, which
  // changes nothing. The map sorts the names, so a recording lists them in a fixed order.
  std::map<std::string, std::size_t> counts;
  for (const auto& ev : e.module<Services>().analytics().events()) counts[ev.name] = counted(e, "analytics", ev.name);
  return counts;
}

// A plain list of names; "oneOf" isn't accepted here, unlike in the keyed expectations.
void checkNames(Checker& c, const Json& v, const std::string& w) {
  if (!isStringList(v)) c.error(w, "expected an array of strings");
}
// Each name of the list logged, sent or requested (or, the "not" forms, none of them).
template <bool Wanted>
void runLogged(Runner& r, const Step& st, const Json& v, double) {
  // The loop continues after a failure, so one step can report several names. Wanted turns the
  // test around: for "notLog" a line that is found is the failure.
  for (const auto& line : v)
    if (r.engine().log().contains(line.get<std::string>()) != Wanted)
      r.fail(st, Wanted ? "log" : "notLog", line, Wanted ? "no such line" : "logged");
}
template <bool Wanted>
void runSent(Runner& r, const Step& st, const Json& v, double) {
  for (const auto& name : v)
    if (r.engine().module<Services>().analytics().contains(name.get<std::string>()) != Wanted)
      r.fail(st, Wanted ? "analytics" : "notAnalytics", name, Wanted ? "not sent" : "sent");
}
Json recordSent(Recording& r) {
  Json names = Json::array();
  // Only the names are kept here; how often they were sent goes into "count".
  for (const auto& [n, c] : analyticsCounts(r.engine())) names.push_back(n);
  return names.empty() ? Json() : names;
}
template <bool Wanted>
void runRequested(Runner& r, const Step& st, const Json& v, double) {
  // There is no contains() in use here: an advert was requested if its count is above zero.
  for (const auto& name : v)
    if ((r.engine().module<Services>().ads().count(std::string_view(name.get<std::string>())) > 0) != Wanted)
      r.fail(st, Wanted ? "ads" : "notAds", name, Wanted ? "not requested" : "requested");
}

void checkCount(Checker& c, const Json& v, const std::string& w) {
  if (!v.is_object()) {
    c.error(w, "expected {\"log\"|\"analytics\"|\"ads\": {name: count}}");
    return;
  }
  for (auto p = v.begin(); p != v.end(); ++p) {
    const std::string pw = w + "." + p.key();
    // counted() treats whatever is neither "log" nor "ads" as analytics, so unknown records have
    // to be stopped here.
    if (p.key() != "log" && p.key() != "analytics" && p.key() != "ads") c.error(pw, "unknown record (log, analytics, ads)");
    else if (!p.value().is_object()) c.error(pw, "expected {name: count}");
    else
      for (auto n = p.value().begin(); n != p.value().end(); ++n)
        c.checkValue(pw + "." + n.key(), n.value(), [](const Json& y) { return isIntIn(y, 0, INT32_MAX); }, "a count");
  }
}
// The tolerance passed on is 0, so counts are compared exactly even in a step that sets a
// "tolerance" for its other values.
void runCount(Runner& r, const Step& st, const Json& v, double) {
  for (auto rec = v.begin(); rec != v.end(); ++rec)
    for (auto n = rec.value().begin(); n != rec.value().end(); ++n)
      r.check(st, "count." + rec.key() + "." + n.key(), n.value(), 0,
              [&](const Json&) { return Json(counted(r.engine(), rec.key(), n.key())); });
}
Json recordCount(Recording& r) {
  const auto counts = analyticsCounts(r.engine());
  // Records analytics alone, though a scenario written by hand may also count log lines and
  // adverts.
  return counts.empty() ? Json() : Json{{"analytics", counts}};
}

// Zero is allowed and asks for exact equality.
void checkTolerance(Checker& c, const Json& v, const std::string& w) {
  if (!isFloat32(v) || v.get<double>() < 0) c.error(w, "expected a non-negative number");
}

// A row gives the name, the check, run and record functions and whether it can be read after a
// kill. Rows without a record function are for scenarios written by hand. "scale" and "position"
// share their functions but for the flag.
const ExpectKind kExpectations[] = {
    {"scene", checkScene, runScene, recordScene},
    {"timeScale", checkTimeScale, runTimeScale},
    {"active", checkActive, runActive},
    {"text", checkTextOf, runTextOf, recordTextOf},
    {"field", checkField, runField},
    {"scale", checkVec3Of, runVec3Of<false>},
    {"position", checkVec3Of, runVec3Of<true>},
    {"saved", checkStored, runSaved, recordSaved},
    {"committed", checkStored, runCommitted, recordCommitted, /*afterKill=*/true},
    {"log", checkNames, runLogged<true>},
    {"analytics", checkNames, runSent<true>, recordSent},
    {"ads", checkNames, runRequested<true>},
    {"notLog", checkNames, runLogged<false>},
    {"notAnalytics", checkNames, runSent<false>},
    {"notAds", checkNames, runRequested<false>},
    {"count", checkCount, runCount, recordCount},
    {"enabled", checkEnabled, runEnabled},
    {"exists", checkExists, runExists},
    {"buttons", checkButtons, runButtons},
    // Compares nothing itself: the others compare within it.
    {"tolerance", checkTolerance, nullptr, nullptr, /*afterKill=*/true},
};

template <typename T>
const T* findByName(std::span<const T> table, std::string_view name) {
  // The pointer leads into one of the tables above, which last as long as the program, so a Step
  // can hold on to it. Null means the name is unknown.
  const auto it = std::find_if(table.begin(), table.end(), [&](const T& k) { return k.name == name; });
  return it == table.end() ? nullptr : &*it;
}
template <typename T>
std::string namesOf(std::span<const T> table) {
  // Follows the order of the table, so the message for an unknown step begins "tap, call, press".
  std::string out;
  for (const T& k : table) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

}  // namespace

// The spans look at the tables without copying them; ScenarioCheck.cpp uses this one to find which
// step an extra key belongs to.
std::span<const StepKind> stepKinds() { return kSteps; }
std::span<const ExpectKind> expectKinds() { return kExpectations; }
const StepKind* findStepKind(std::string_view name) { return findByName(stepKinds(), name); }
const ExpectKind* findExpectKind(std::string_view name) { return findByName(expectKinds(), name); }
std::string stepKindNames() { return namesOf(stepKinds()); }
std::string expectKindNames() { return namesOf(expectKinds()); }

}  // namespace kalkan
