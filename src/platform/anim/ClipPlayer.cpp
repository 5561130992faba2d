/*
 * Loads a list of named clips from JSON and moves their play time and blend weight frame by frame.
 * The reader checks the list as a whole; bind then copies the settings once into states_, where
 * playback happens. play, crossFade and stop change flags, weights and fade targets, and rewind
 * clips to 0, while advance, which the animation stage calls between onActivate and onDeactivate,
 * carries the time and the fades forward. advance skips a state whose playing flag is off, so that
 * flag decides what moves.
 */
#include "platform/anim/ClipPlayer.h"

#include "platform/anim/AnimTypes.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"

namespace kalkan {

namespace {

// In seconds. Used for Once and HoldLast; Loop and BackAndForth wrap instead of ending.
constexpr float kEndSlack = 1e-5f;

bool readRepeat(const Json& v, Repeat& out) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s == "Once") out = Repeat::Once;
  else if (s == "Loop") out = Repeat::Loop;
  else if (s == "BackAndForth") out = Repeat::BackAndForth;
  else if (s == "HoldLast") out = Repeat::HoldLast;
  else return false;
  return true;
}

const char* repeatName(Repeat m) {
  switch (m) {
    case Repeat::Loop: return "Loop";
    case Repeat::BackAndForth: return "BackAndForth";
    case Repeat::HoldLast: return "HoldLast";
    default: return "Once";
  }
}

// Takes the keys in any order and returns at the first fault, leaving c half filled, so the caller
// must drop it. A negative speed is accepted and makes advance run the clip backwards.
bool readClip(const Json& v, Clip& c, FieldReader& r, std::string& err) {
  if (!v.is_object()) {
    err = "expected a clip object";
    return false;
  }
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    const Json& x = it.value();
    if (k == "name") {
      if (!x.is_string() || x.get<std::string>().empty()) {
        err = "name: expected a non-empty string";
        return false;
      }
      c.name = x.get<std::string>();
    } else if (k == "length") {
      // Written as !(length > 0) so that a NaN is refused along with zero and negatives.
      if (!FieldTraits<float>::read(x, &c.length, r, err) || !(c.length > 0.0f)) {
        err = "length: expected a number of seconds above 0";
        return false;
      }
    } else if (k == "speed") {
      if (!FieldTraits<float>::read(x, &c.speed, r, err)) {
        err = "speed: " + err;
        return false;
      }
    } else if (k == "repeat") {
      if (!readRepeat(x, c.repeat)) {
        err = "repeat: expected \"Once\", \"Loop\", \"BackAndForth\" or \"HoldLast\"";
        return false;
      }
    } else if (k == "default") {
      if (!x.is_boolean()) {
        err = "default: expected true or false";
        return false;
      }
      c.isDefault = x.get<bool>();
    } else {
      err = "unknown key \"" + k + "\" (expected name, length, repeat, speed, default)";
      return false;
    }
  }
  if (c.name.empty()) {
    err = "a clip needs a \"name\"";
    return false;
  }
  return true;
}

}  // namespace

bool FieldTraits<std::vector<Clip>>::read(const Json& v, std::vector<Clip>* out, FieldReader& r,
                                                   std::string& err) {
  if (!v.is_array()) {
    err = std::string("expected ") + kind;
    return false;
  }
  // Faults from the whole array are joined into one message, and out is assigned only when there
  // are none, so a failed load leaves the caller's list as it was.
  std::vector<Clip> list;
  std::string all;
  auto fault = [&](std::size_t i, const std::string& e) {
    if (!all.empty()) all += "; ";
    all += "[" + std::to_string(i) + "] " + e;
  };
  int defaults = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    Clip c;
    std::string e;
    if (!readClip(v[i], c, r, e)) {
      fault(i, e);
      continue;
    }
    if (std::any_of(list.begin(), list.end(), [&](const Clip& o) { return o.name == c.name; }))
      fault(i, "a second clip named \"" + c.name + "\"");
    // The count equals 2 just once, so a list with three defaults gives one fault, at the second.
    if (c.isDefault && ++defaults == 2) fault(i, "a second default clip");
    list.push_back(std::move(c));
  }
  if (!all.empty()) {
    err = all;
    return false;
  }
  if (out) *out = std::move(list);
  return true;
}

Json FieldTraits<std::vector<Clip>>::write(const std::vector<Clip>& v) {
  Json a = Json::array();
  for (const auto& c : v)
    a.push_back({{"name", c.name}, {"length", c.length}, {"repeat", repeatName(c.repeat)}, {"speed", c.speed},
                 {"default", c.isDefault}});
  return a;
}

// elapsed_ may pass the length while time may not: setTime(1.3) on a 1.0 second clip shows 1.0 at
// first, and a Loop clip wraps on from 1.3 in the next advance.
void ClipState::setTime(float t) {
  elapsed_ = std::max(0.0f, finiteOr(t));
  time = std::min(elapsed_, length);
}

void ClipPlayer::describe(Describer<ClipPlayer>& d) {
  d.field("clips", &ClipPlayer::clips)
      .field("autoPlay", &ClipPlayer::autoPlay)
      .op("play", &ClipPlayer::playOp)
      .op("crossFade", &ClipPlayer::crossFadeOp)
      .op("stop", &ClipPlayer::stopOp);
}

// Const and lazy, so that queries such as states() can be the first use. Length and speed are
// checked again because code can fill clips without going through the reader.
void ClipPlayer::bind() const {
  if (bound_) return;
  bound_ = true;
  states_.clear();
  states_.reserve(clips.size());
  for (const auto& c : clips) {
    ClipState s;
    s.name = c.name;
    s.length = c.length > 0.0f && std::isfinite(c.length) ? c.length : 1.0f;
    s.repeat = c.repeat;
    s.speed = finiteOr(c.speed, 1.0f);
    states_.push_back(std::move(s));
  }
}

void ClipPlayer::addClip(const Clip& clip) {
  bind();
  if (clip.name.empty()) return;
  auto it = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.name == clip.name; });
  if (it != clips.end()) *it = clip;
  else clips.push_back(clip);
  // A replaced clip keeps its state entry, and with it its weight, fade and playing flag; only the
  // settings below change. A new entry may move states_ in memory.
  ClipState* s = find(clip.name, false);
  if (!s) {
    states_.emplace_back();
    s = &states_.back();
    s->name = clip.name;
  }
  s->length = clip.length > 0.0f && std::isfinite(clip.length) ? clip.length : 1.0f;
  s->repeat = clip.repeat;
  s->speed = finiteOr(clip.speed, 1.0f);
  // Fits time to the new length: at 0.8 seconds played, a length cut to 0.5 makes time 0.5.
  s->setTime(s->elapsed_);
}

std::string_view ClipPlayer::defaultClip() const {
  for (const auto& c : clips)
    if (c.isDefault) return c.name;
  return {};
}

const std::vector<ClipState>& ClipPlayer::states() const {
  bind();
  return states_;
}

// warned_ remembers the names already reported, so a script that asks for a missing clip every
// frame gets one message. With warn false a miss is silent.
ClipState* ClipPlayer::find(std::string_view name, bool warn) {
  bind();
  for (auto& s : states_)
    if (s.name == name) return &s;
  if (warn && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    refuse("no clip named \"" + std::string(name) + "\"");
  }
  return nullptr;
}

ClipState* ClipPlayer::state(std::string_view name) { return find(name, false); }
const ClipState* ClipPlayer::state(std::string_view name) const {
  bind();
  for (auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

void ClipPlayer::rewind(ClipState& s) {
  s.playing = false;
  s.weight = 0.0f;
  s.targetWeight_ = 0.0f;
  s.fadeRate_ = 0.0f;
  s.setTime(0.0f);
}

void ClipPlayer::onActivate() {
  engine().module<AnimationStage>().members.join(*this, stageSlot_,
                                                 [](Component& c) { static_cast<ClipPlayer&>(c).advance(); });
  // Deactivation leaves the states alone, so a clip that was playing before goes on from its time
  // here instead of giving way to the default clip.
  if (!autoPlay || isPlaying()) return;
  play();
}

void ClipPlayer::onDeactivate() { engine().module<AnimationStage>().members.leave(stageSlot_); }

bool ClipPlayer::play() {
  std::string_view d = defaultClip();
  return !d.empty() && play(d);
}

bool ClipPlayer::play(std::string_view name) {
  ClipState* s = find(name, true);
  if (!s) return false;
  for (auto& o : states_)
    if (&o != s) rewind(o);
  // A stopped or finished clip starts over. One that is fading out still counts as playing, so it
  // keeps its time and jumps to full weight.
  if (!s->playing) s->setTime(0.0f);
  s->playing = true;
  s->weight = 1.0f;
  s->targetWeight_ = 1.0f;
  s->fadeRate_ = 0.0f;
  return true;
}

bool ClipPlayer::crossFade(std::string_view name, float fadeLength) {
  // No usable fade length means an immediate switch; this also keeps the division below from
  // seeing zero.
  if (!(fadeLength > 0.0f) || !std::isfinite(fadeLength)) return play(name);
  ClipState* s = find(name, true);
  if (!s) return false;
  // Weight per second for a full 0 to 1 fade: 0.25 seconds gives 4. A clip that is at weight 0.5
  // therefore fades out in half the time.
  const float rate = 1.0f / fadeLength;
  for (auto& o : states_) {
    if (&o == s || !o.playing) continue;
    o.targetWeight_ = 0.0f;
    o.fadeRate_ = rate;
  }
  // Only a clip that was not playing enters at weight 0; one caught while fading out turns round
  // from its current weight.
  if (!s->playing) {
    s->setTime(0.0f);
    s->playing = true;
    s->weight = 0.0f;
  }
  s->targetWeight_ = 1.0f;
  s->fadeRate_ = rate;
  return true;
}

bool ClipPlayer::isPlaying(std::string_view name) const {
  const ClipState* s = state(name);
  return s && s->playing;
}

bool ClipPlayer::isPlaying() const {
  bind();
  return std::any_of(states_.begin(), states_.end(), [](const ClipState& s) { return s.playing; });
}

void ClipPlayer::stop() {
  bind();
  for (auto& s : states_) rewind(s);
}

void ClipPlayer::stop(std::string_view name) {
  if (ClipState* s = find(name, false)) rewind(*s);
}

void ClipPlayer::advance() {
  const float dt = deltaTime();
  // Also returns for a NaN step, so time and fades both stand still when no time passes.
  if (!(dt > 0.0f)) return;
  bind();
  for (auto& s : states_) {
    if (!s.playing) continue;
    if (s.fadeRate_ > 0.0f) {
      // Fades follow dt alone, not the clip's speed. With rate 4 and dt 0.1 the weight moves by
      // 0.4.
      float step = s.fadeRate_ * dt;
      s.weight = s.weight < s.targetWeight_ ? std::min(s.targetWeight_, s.weight + step)
                                            : std::max(s.targetWeight_, s.weight - step);
      // The min and max above land exactly on the target, so comparing floats for equality works
      // here.
      if (s.weight == s.targetWeight_) s.fadeRate_ = 0.0f;
      if (s.weight <= 0.0f && s.targetWeight_ <= 0.0f) {
        rewind(s);
        continue;
      }
    }
    const float L = s.length;
    float e = s.elapsed_ + dt * s.speed;
    // Must come before the wrapping below, since fmod of an infinity is NaN.
    if (!std::isfinite(e)) e = 0.0f;
    // Frame steps summed in floats fall a hair short of the length they add up to.
    if ((s.repeat == Repeat::Once || s.repeat == Repeat::HoldLast) && e >= L - kEndSlack) e = L;
    switch (s.repeat) {
      case Repeat::Loop:
        // fmod keeps the sign, so reverse play needs the added length: with L = 1, e = -0.2
        // becomes 0.8.
        e = std::fmod(e, L);
        if (e < 0.0f) e += L;
        s.elapsed_ = e;
        s.time = e;
        break;
      case Repeat::BackAndForth: {
        // One period is there and back, 2L. elapsed_ keeps the place in it, which also tells the
        // direction: with L = 1, both 0.7 and 1.3 show time 0.7, the first rising and the second
        // falling.
        e = std::fmod(e, 2.0f * L);
        if (e < 0.0f) e += 2.0f * L;
        s.elapsed_ = e;
        s.time = e <= L ? e : 2.0f * L - e;
        break;
      }
      case Repeat::HoldLast:
        s.elapsed_ = std::clamp(e, 0.0f, L);
        s.time = s.elapsed_;
        break;
      case Repeat::Once:
        s.elapsed_ = std::clamp(e, 0.0f, L);
        s.time = s.elapsed_;
        // The end depends on direction: the length going forwards, 0 going backwards. Unlike
        // rewind, this keeps the time; the next play resets it.
        if ((s.speed >= 0.0f && e >= L) || (s.speed < 0.0f && e <= 0.0f)) {
          // Finished: it stops where it ended, so its time still reads the length.
          s.playing = false;
          s.weight = 0.0f;
          s.targetWeight_ = 0.0f;
          s.fadeRate_ = 0.0f;
        }
        break;
    }
  }
}

}  // namespace kalkan
