#include "app/scenario/Recorder.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "app/scenario/Fingerprint.h"
#include "app/Game.h"
#include "platform/input/Input.h"
#include "platform/load/SceneLoader.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Text.h"

namespace kalkan {

namespace {
// An input's number: a whole one without its ".0", which an input reads the same.
Json inputNumber(float v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e7f) return static_cast<std::int64_t>(v);
  return floatJson(v);
}
}  // namespace

Json floatJson(float v) {
  if (!std::isfinite(v)) return 0.0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

Json fingerprintJson(const StateFingerprint& now, std::vector<std::string>& last) {
  std::string changed;
  for (std::size_t i = 0; i < now.objects.size(); ++i) {
    const std::string& d = now.objects[i].digest;
    if (i < last.size() && last[i] == d) continue;
    if (!changed.empty()) changed += ' ';
    // The whole digest ("7:ABCD"), or the parts that changed ("7~" a mask of six parts a
    // character, then the new characters): the shorter.
    std::string item = std::to_string(i) + ":" + d;
    if (i < last.size() && last[i].size() == d.size()) {
      std::string mask((d.size() + 5) / 6, '\0'), chars;
      std::vector<unsigned> bits(mask.size(), 0);
      for (std::size_t k = 0; k < d.size(); ++k)
        if (d[k] != last[i][k]) {
          bits[k / 6] |= 1u << (k % 6);
          chars += d[k];
        }
      for (std::size_t m = 0; m < mask.size(); ++m) mask[m] = digestChar(bits[m]);
      std::string patch = std::to_string(i) + "~" + mask + chars;
      if (patch.size() < item.size()) item = std::move(patch);
    }
    changed += item;
  }
  last.resize(now.objects.size());
  for (std::size_t i = 0; i < now.objects.size(); ++i) last[i] = now.objects[i].digest;
  return Json{{"hash", now.hex()}, {"objects", now.objects.size()}, {"changed", changed}};
}

bool applyFingerprintJson(const Json& v, std::vector<std::string>& digests) {
  if (!v.is_object() || v.size() != 3 || !v.contains("hash") || !v["hash"].is_string() ||
      v["hash"].get<std::string>().size() != 16 || !v.contains("objects") || !v["objects"].is_number_unsigned() ||
      v["objects"].get<std::uint64_t>() > 10000000 || !v.contains("changed") || !v["changed"].is_string())
    return false;
  digests.resize(v["objects"].get<std::size_t>());
  const std::string& c = v["changed"].get_ref<const std::string&>();
  std::size_t pos = 0;
  while (pos < c.size()) {
    std::size_t end = c.find(' ', pos);
    if (end == std::string::npos) end = c.size();
    const char* p = c.data() + pos;
    const char* stop = c.data() + end;
    std::size_t index = 0;
    auto r = std::from_chars(p, stop, index);
    if (r.ec != std::errc() || r.ptr == stop || index >= digests.size()) return false;
    if (*r.ptr == ':') {
      digests[index] = std::string(r.ptr + 1, stop);
    } else if (*r.ptr == '~') {
      // The mask of the parts that changed, then their characters in order.
      std::string& d = digests[index];
      const std::size_t maskLen = (d.size() + 5) / 6;
      p = r.ptr + 1;
      if (d.empty() || static_cast<std::size_t>(stop - p) < maskLen) return false;
      const char* chars = p + maskLen;
      for (std::size_t k = 0; k < d.size(); ++k) {
        const int bits = digestValue(p[k / 6]);
        if (bits < 0) return false;
        if (!(bits & (1 << (k % 6)))) continue;
        if (chars == stop || digestValue(*chars) < 0) return false;
        d[k] = *chars++;
      }
      if (chars != stop) return false;
    } else {
      return false;
    }
    pos = end + 1;
  }
  return true;
}

namespace {

// A stored value as a starting save or an expectation writes it.
Json savedValue(const SaveStore::Entry& e) {
  if (e.store == PrefStore::Protected)
    return e.valid ? Json{{"protected", e.intValue}} : Json{{"protected", e.rawValue}, {"tampered", true}};
  return e.type == PrefType::Int ? Json(e.intValue) : floatJson(e.floatValue);
}

Json savedValues(const std::vector<SaveStore::Entry>& entries) {
  Json out = Json::object();
  for (const auto& e : entries) out[e.key] = savedValue(e);
  return out;
}

// A counter on screen: a shown text of digits (with separators), such as the gold, the
// draughts or the tournament's time.
bool isCounter(const std::string& t) {
  bool digit = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') digit = true;
    else if (!std::strchr(" .,:/%-+x", c)) return false;
  }
  return digit;
}

const char* touchPhase(InputEvent::Kind k) {
  switch (k) {
    case InputEvent::Kind::TouchBegan: return "began";
    case InputEvent::Kind::TouchMoved: return "moved";
    case InputEvent::Kind::TouchEnded: return "ended";
    default: return "canceled";
  }
}

}  // namespace

Recorder::Recorder(GameSession& session, std::filesystem::path file, std::string title)
    : s_(session), e_(session.engine()), file_(std::move(file)) {
  doc_["name"] = std::move(title);
}

Recorder::~Recorder() {
  if (!started_) return;
  e_.module<Input>().setObserver({});
  e_.module<Screen>().setObserver({});
}

void Recorder::start(const Json& scene, std::uint64_t seed) {
  doc_["seed"] = seed;
  SystemInfo& sys = e_.module<Services>().system();
  doc_["device"] = Json{{"language", std::string(languageName(sys.language()))},
                        {"memoryMb", sys.memoryMb()},
                        {"online", sys.online()},
                        {"screen", Json::array({e_.module<Screen>().width(), e_.module<Screen>().height()})},
                        {"loadSeconds", floatJson(e_.options().backgroundLoadSeconds)}};
  // The advert's answers, where they are not an ordinary phone's.
  const HeadlessAds& ads = e_.module<Services>().ads();
  if (ads.viewer() != AdvertViewer::Watch) doc_["device"]["adverts"] = std::string(advertViewerName(ads.viewer()));
  if (ads.dailyCap() > 0) doc_["device"]["advertCap"] = ads.dailyCap();
  if (ads.standIn()) doc_["device"]["advertScreen"] = true;
  doc_["save"] = savedValues(s_.store().entries());
  for (auto it = scene.begin(); it != scene.end(); ++it) doc_[it.key()] = it.value();
  started_ = true;
  e_.module<Input>().setObserver([this](const InputEvent& ev) { input(ev); });
  Screen::Observer o;
  o.tapped = [this](const SceneObject& w) { step({{"tap", w.path()}}); };
  o.clicked = [this](const SceneObject& w, Vec2 p) {
    step({{"tap", w.path()}, {"point", Json::array({inputNumber(p.x), inputNumber(p.y)})}});
  };
  o.resized = [this](int w, int h) {
    // Before the first frame the screen is the device's.
    if (e_.frame() == 0) doc_["device"]["screen"] = Json::array({w, h});
    else step({{"screen", Json::array({w, h})}});
  };
  e_.module<Screen>().setObserver(std::move(o));
}

double Recorder::at() const {
  // The millisecond at or below the last frame's time: after the frame before it, so the
  // replay hands the input over between the same two frames.
  return std::floor(e_.clock().realTime() * 1000.0) / 1000.0;
}

void Recorder::step(Json action) {
  if (!started_ || finished_) return;
  Json s = Json::object();
  s["at"] = at();
  for (auto it = action.begin(); it != action.end(); ++it) s[it.key()] = std::move(it.value());
  steps_.push_back(std::move(s));
}

void Recorder::autopilot(bool on) {
  if (!started_) return;
  // Switched on before the first frame: the replay does the same.
  if (e_.frame() == 0 && on) doc_["autopilot"] = true;
  else step({{"autopilot", on}});
}

void Recorder::online(bool on) { step({{"online", on}}); }

void Recorder::input(const InputEvent& ev) {
  using K = InputEvent::Kind;
  switch (ev.kind) {
    case K::TouchMoved:
      // Moves of a finger between two frames add up to one move to where it ended.
      if (moveFrame_ == e_.frame() && moveFinger_ == ev.finger && !steps_.empty() && steps_.size() == moveStep_) {
        steps_.back()["touch"][2] = inputNumber(ev.at.x);
        steps_.back()["touch"][3] = inputNumber(ev.at.y);
        break;
      }
      [[fallthrough]];
    case K::TouchBegan:
      step({{"touch", Json::array({touchPhase(ev.kind), ev.finger, inputNumber(ev.at.x), inputNumber(ev.at.y)})}});
      if (ev.kind == K::TouchMoved) {
        moveFrame_ = e_.frame();
        moveFinger_ = ev.finger;
        moveStep_ = steps_.size();
      }
      break;
    case K::TouchEnded:
    case K::TouchCanceled: step({{"touch", Json::array({touchPhase(ev.kind), ev.finger})}}); break;
    case K::PointerDown: step({{"pointerDown", ev.object ? Json(ev.object->path()) : Json()}}); break;
    case K::Drag: step({{"drag", Json::array({inputNumber(ev.at.x), inputNumber(ev.at.y)})}}); break;
    case K::PointerUp: step({{"pointerUp", true}}); break;
    case K::KeyDown: step({{"keyDown", std::string(ev.name)}}); break;
    case K::KeyUp: step({{"keyUp", std::string(ev.name)}}); break;
    case K::ButtonDown: step({{"press", std::string(ev.name)}}); break;
    case K::ButtonUp: step({{"release", std::string(ev.name)}}); break;
    case K::Axis:
      // Only the value a frame sees counts: written once before it, as a change.
      if (ev.name != "Horizontal" && ev.name != "Vertical") break;
      stickDirty_ = true;
      stickX_ = e_.module<Input>().getAxis("Horizontal");
      stickY_ = e_.module<Input>().getAxis("Vertical");
      break;
  }
}

void Recorder::beforeFrame() {
  if (!stickDirty_) return;
  stickDirty_ = false;
  step({{"joystick", Json::array({inputNumber(stickX_), inputNumber(stickY_)})}});
}

void Recorder::fingerprint() { step({{"fingerprint", fingerprintJson(takeFingerprint(e_), lastDigests_)}}); }

void Recorder::afterFrame() {
  if (!started_ || finished_) return;
  const double t = e_.clock().realTime();
  // Also on the first frame of each scene the first time it comes: a scene that differs is
  // named there, before the difference spreads to other objects.
  const bool newScene = e_.module<SceneLoader>().activeSceneName() != scene_ && !scenesSeen_.count(e_.module<SceneLoader>().activeSceneName());
  scene_ = e_.module<SceneLoader>().activeSceneName();
  scenesSeen_.insert(scene_);
  if (t + 1e-9 < nextFingerprint_ && !newScene) return;
  fingerprint();
  if (t + 1e-9 < nextFingerprint_) return;
  nextFingerprint_ = (std::floor(t / kFingerprintSeconds + 1e-9) + 1) * kFingerprintSeconds;
}

bool Recorder::finish(bool killed, std::string& why) {
  if (!started_ || finished_) return true;
  stickDirty_ = false;  // a joystick change no frame saw changed nothing
  Json expect = Json::object();
  if (killed) {
    step({{"kill", true}});
    std::string err;
    expect["committed"] = savedValues(SaveStore::readCommitted(s_.store().folder(), err));
  } else {
    fingerprint();
    expect["scene"] = e_.module<SceneLoader>().activeSceneName();
    expect["saved"] = savedValues(s_.store().entries());
    Json texts = Json::object();
    for (Text* t : e_.findAll<Text>()) {
      const std::string path = t->object().path();
      // Only a text its path finds again, and not a button's label.
      if (!isCounter(t->text()) || e_.findAny(path) != &t->object() || t->object().findAbove<Button>())
        continue;
      texts[path] = t->text();
    }
    if (!texts.empty()) expect["text"] = texts;
    std::map<std::string, std::size_t> counts;
    for (const auto& ev : e_.module<Services>().analytics().events())
      counts[ev.name] = std::max(e_.module<Services>().analytics().count(ev.name, "engine"),
                                 e_.module<Services>().analytics().count(ev.name, "mobile"));
    if (!counts.empty()) {
      Json names = Json::array();
      for (const auto& [n, c] : counts) names.push_back(n);
      expect["analytics"] = names;
      expect["count"] = Json{{"analytics", counts}};
    }
  }
  step({{"expect", expect}});
  finished_ = true;
  doc_["steps"] = steps_;
  doc_["until"] = at();
  std::ofstream f(file_, std::ios::binary | std::ios::trunc);
  // One step a line: a file that reads (and diffs) as the session went.
  f << "{";
  bool first = true;
  for (auto it = doc_.begin(); it != doc_.end(); ++it) {
    if (it.key() == "steps") continue;
    f << (first ? "" : ",\n ") << Json(it.key()).dump() << ": " << it.value().dump();
    first = false;
  }
  f << ",\n \"steps\": [";
  for (std::size_t i = 0; i < steps_.size(); ++i) f << (i ? ",\n" : "\n") << steps_[i].dump();
  f << "]}\n";
  f.close();
  if (!f) {
    why = "cannot write the recording " + file_.string();
    return false;
  }
  return true;
}

}  // namespace kalkan
