/*
 * Turns a played session into a scenario file, and packs state fingerprints into compact step
 * values that can be unpacked again. start writes the opening state and hooks the input and screen
 * observers; from then on what they see goes through record to the step kinds, which write back
 * through a Recording. The calls around each frame write out a step held for that moment and take
 * the fingerprints that are due. finish adds the closing steps and writes the file, after which
 * nothing more is recorded. Fingerprint steps hold only changes, so they have to be applied in
 * order, starting from empty digests.
 */
#include "app/scenario/Recorder.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "app/scenario/Fingerprint.h"
#include "app/Game.h"
#include "flow/Progress.h"
#include "platform/input/Input.h"
#include "platform/load/SceneLoader.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Text.h"

namespace kalkan {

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
      // An example with object 7, eight parts, the first and last changed: the mask takes (8 + 5)
      // / 6 = 2 characters, its values are 1 and 2, written "BC", and "7~BC" plus two new
      // characters is 6 long, against 10 for "7:" and the whole digest.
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
  // The next call compares against these, so they must become exactly what a reader holds after
  // applying this step.
  last.resize(now.objects.size());
  for (std::size_t i = 0; i < now.objects.size(); ++i) last[i] = now.objects[i].digest;
  return Json{{"hash", now.hex()}, {"objects", now.objects.size()}, {"changed", changed}};
}

bool applyFingerprintJson(const Json& v, std::vector<std::string>& digests) {
  if (!v.is_object() || v.size() != 3 || !v.contains("hash") || !v["hash"].is_string() ||
      v["hash"].get<std::string>().size() != 16 || !v.contains("objects") || !v["objects"].is_number_unsigned() ||
      v["objects"].get<std::uint64_t>() > 10000000 || !v.contains("changed") || !v["changed"].is_string())
    return false;
  // The limit on the count is tested first because this allocates an entry for each object the
  // value claims. Entries past the old size start empty, and an empty digest can only be filled by
  // the whole form.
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
    // A number that runs to the end of its item has no form mark after it. Refusing it here also
    // keeps the next line from reading past the item.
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
      // Characters left over mean that the mask and the list do not belong together.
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

}  // namespace

Recorder::Recorder(GameSession& session, std::filesystem::path file, std::string title)
    : s_(session), e_(session.engine()), file_(std::move(file)) {
  doc_["name"] = std::move(title);
}

Recorder::~Recorder() {
  // The observers hold `this`, so they are taken off before it goes; the engine must therefore
  // outlive a started recorder.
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
  e_.module<Input>().setObserver([this](const InputEvent& ev) { record(ev); });
  Screen::Observer o;
  o.tapped = [this](const SceneObject& w) { record(WidgetTapped{&w, nullptr}); };
  // `p` lives only for this call, so a step kind has to copy the point and not keep the pointer.
  o.clicked = [this](const SceneObject& w, Vec2 p) { record(WidgetTapped{&w, &p}); };
  o.resized = [this](int w, int h) { record(ScreenResized{w, h}); };
  e_.module<Screen>().setObserver(std::move(o));
}

// A frame at 1.01667 s gives 1.016: later than a frame at 1.0 s, so a replay reaches the step with
// the same frame.
double Recorder::at() const {
  // The millisecond at or below the last frame's time: after the frame before it, so the
  // replay hands the input over between the same two frames.
  return std::floor(e_.clock().realTime() * 1000.0) / 1000.0;
}

void Recorder::write(const StepKind& kind, Json value, Json extra) {
  if (!started_ || finished_) return;
  Json s = Json::object();
  s["at"] = at();
  s[std::string(kind.name)] = std::move(value);
  if (!extra.is_null()) s[std::string(kind.extra)] = std::move(extra);
  steps_.push_back(std::move(s));
}

Json Recorder::savedValues(const std::vector<SaveStore::Entry>& entries) {
  Json out = Json::object();
  for (const auto& e : entries) {
    out[e.key] = savedValue(e);
    if (!savedKindOf(e.key)) unreadKeys_.insert(e.key);
  }
  return out;
}

void Recorder::record(const Seen& seen) {
  if (!started_ || finished_) return;
  for (const StepKind& kind : stepKinds())
    if (kind.record) {
      Recording r(*this, kind);
      kind.record(r, seen);
    }
}

void Recorder::scenarioStep(const StepKind& kind, const Json& step) {
  if (!started_ || finished_ || !kind.record) return;
  Recording r(*this, kind);
  kind.record(r, ScenarioStepRun{&step});
}

void Recorder::beforeFrame() {
  // Runs before the clock moves on, so the held step still takes the last frame's time.
  if (!pendingKind_) return;
  write(*pendingKind_, std::move(pending_), nullptr);
  pendingKind_ = nullptr;
}

void Recorder::afterFrame() {
  if (!started_ || finished_) return;
  const double t = e_.clock().realTime();
  // Also on the first frame of each scene the first time it comes: a scene that differs is
  // named there, before the difference spreads to other objects.
  const bool newScene = e_.module<SceneLoader>().activeSceneName() != scene_ && !scenesSeen_.count(e_.module<SceneLoader>().activeSceneName());
  scene_ = e_.module<SceneLoader>().activeSceneName();
  scenesSeen_.insert(scene_);
  // A new scene can bring a fingerprint between the regular ones; the second test of the time then
  // leaves the schedule alone. When one is due, the next falls on the following multiple of ten: t
  // = 10.016 gives (1 + 1) * 10 = 20.
  if (t + 1e-9 < nextFingerprint_ && !newScene) return;
  record(FingerprintDue{});
  if (t + 1e-9 < nextFingerprint_) return;
  nextFingerprint_ = (std::floor(t / kFingerprintSeconds + 1e-9) + 1) * kFingerprintSeconds;
}

bool Recorder::finish(bool killed, std::string& why) {
  if (!started_ || finished_) return true;
  pendingKind_ = nullptr;  // a change no frame saw changed nothing
  if (killed) record(SessionKilled{});
  else record(FingerprintDue{});
  record(SessionEnded{killed});
  // Set only after the closing steps, since record and write refuse everything once it is true.
  finished_ = true;
  doc_["steps"] = steps_;
  doc_["until"] = at();
  if (!unreadKeys_.empty()) doc_["unreadKeys"] = unreadKeys_;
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
  // Tested after close, which flushes: an error such as a full disk may show only then.
  if (!f) {
    why = "cannot write the recording " + file_.string();
    return false;
  }
  return true;
}

bool Recording::beforeFirstFrame() const { return r_.e_.frame() == 0; }

void Recording::writeJoined(Json value, int key) {
  Recorder& r = r_;
  // joinStep_ is the number of steps right after the joined one was written, so a match means that
  // nothing was written since and the last step is the one to change. With another step in between
  // a new one is written, which keeps the order of events.
  if (r.joinKind_ == &kind_ && r.joinKey_ == key && r.joinFrame_ == r.e_.frame() && !r.steps_.empty() &&
      r.steps_.size() == r.joinStep_) {
    r.steps_.back()[std::string(kind_.name)] = std::move(value);
    return;
  }
  write(std::move(value));
  r.joinKind_ = &kind_;
  r.joinKey_ = key;
  r.joinFrame_ = r.e_.frame();
  r.joinStep_ = r.steps_.size();
}

void Recording::writeBeforeFrame(Json value) {
  r_.pendingKind_ = &kind_;
  r_.pending_ = std::move(value);
}

}  // namespace kalkan
