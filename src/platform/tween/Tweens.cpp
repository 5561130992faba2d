#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace kalkan {

namespace {
float seconds(float s) { return std::max(0.0f, finiteOr(s)); }
// Exactly b at the end, so a finished tween sits on its end value, not a rounding off it.
float mix(float a, float b, float e) { return e >= 1.0f ? b : a + (b - a) * e; }
Vec3 mix(const Vec3& a, const Vec3& b, float e) { return e >= 1.0f ? b : a + (b - a) * e; }
Vec3 rounded(const Vec3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
}  // namespace

// ---- handles -----------------------------------------------------------------------

TweenRef& TweenRef::setEase(Ease e) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->ease = e;
  return *this;
}
TweenRef& TweenRef::setDelay(float secs) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr)
    if (!s->started) s->delay = seconds(secs);
  return *this;
}
TweenRef& TweenRef::setSnapping(bool on) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->snap = on;
  return *this;
}
TweenRef& TweenRef::setIgnoreTimeScale(bool on) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->unscaled = on;
  return *this;
}
TweenRef& TweenRef::onComplete(std::function<void()> fn) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->onComplete = std::move(fn);
  return *this;
}
TweenRef& TweenRef::onUpdate(std::function<void()> fn) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->onUpdate = std::move(fn);
  return *this;
}
TweenRef& TweenRef::onKill(std::function<void()> fn) {
  if (auto* s = owner_ ? owner_->live(*this) : nullptr) s->onKill = std::move(fn);
  return *this;
}
void TweenRef::kill(bool complete) {
  if (!alive() || !owner_) return;
  Tweens::Busy busy(*owner_);
  owner_->end(status_->slot, complete);
}

// ---- the module --------------------------------------------------------------------

Tweens::~Tweens() {
  // The engine is going: waiters learn the tween was killed, but no callback runs.
  for (auto& s : slots_)
    if (s.running && s.status) s.status->state = TweenState::Killed;
}

Tweens::Slot* Tweens::live(const TweenRef& r) {
  if (!r.alive() || r.owner_ != this) return nullptr;
  return &slots_[r.status_->slot];
}

TweenRef Tweens::add(Kind kind, const Trackable* key, void* target, float duration) {
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[i];
  s = Slot{};
  s.born = engine_.frame();
  s.serial = ++serial_;
  s.kind = kind;
  s.running = true;
  s.duration = seconds(duration);
  s.key = key;
  if (key) {
    s.life = key->lifeToken();
    perTarget_[key].push_back(i);
  }
  s.target = target;
  s.status = std::make_shared<TweenStatus>();
  s.status->slot = i;
  ++running_;
  return TweenRef(this, s.status);
}

TweenRef Tweens::value(float from, float to, float duration, std::function<void(float)> onValue,
                       const Trackable* target) {
  TweenRef r = add(Kind::Value, target, nullptr, duration);
  Slot& s = slots_[r.status_->slot];
  s.from.x = finiteOr(from);
  s.to.x = finiteOr(to);
  s.onValue = std::move(onValue);
  return r;
}

TweenRef Tweens::move(const Ref<SceneObject>& object, const Vec3& end, float duration) {
  if (!object || !end.isFinite()) {
    engine_.log().warning("tween: move of a missing object (or to a bad point) skipped");
    return {};
  }
  SceneObject* o = object.get();
  TweenRef r = add(Kind::Move, o, o, duration);
  slots_[r.status_->slot].to = end;
  return r;
}

TweenRef Tweens::moveLocal(const Ref<SceneObject>& object, const Vec3& end, float duration) {
  TweenRef r = move(object, end, duration);
  if (Slot* s = live(r)) s->local = true;
  return r;
}

TweenRef Tweens::rotate(const Ref<SceneObject>& object, const Vec3& eulerEnd, float duration) {
  if (!object || !eulerEnd.isFinite()) {
    engine_.log().warning("tween: rotate of a missing object (or to bad angles) skipped");
    return {};
  }
  SceneObject* o = object.get();
  TweenRef r = add(Kind::Rotate, o, o, duration);
  slots_[r.status_->slot].to = eulerEnd;
  return r;
}

TweenRef Tweens::rotateLocal(const Ref<SceneObject>& object, const Vec3& eulerEnd, float duration) {
  TweenRef r = rotate(object, eulerEnd, duration);
  if (Slot* s = live(r)) s->local = true;
  return r;
}

TweenRef Tweens::jump(const Ref<SceneObject>& object, const Vec3& end, float power, int jumps, float duration) {
  if (!object || !end.isFinite()) {
    engine_.log().warning("tween: jump of a missing object (or to a bad point) skipped");
    return {};
  }
  SceneObject* o = object.get();
  TweenRef r = add(Kind::Jump, o, o, duration);
  Slot& s = slots_[r.status_->slot];
  s.to = end;
  s.power = finiteOr(power);
  s.jumps = std::max(1, jumps);
  return r;
}

TweenRef Tweens::fade(const Ref<Graphic>& graphic, float alpha, float duration) {
  if (!graphic) {
    engine_.log().warning("tween: fade of a missing image skipped");
    return {};
  }
  Graphic* g = graphic.get();
  TweenRef r = add(Kind::Fade, g, g, duration);
  slots_[r.status_->slot].to.x = finiteOr(alpha);
  return r;
}

TweenRef Tweens::drawnAlpha(const Ref<Graphic>& graphic, float alpha, float duration) {
  if (!graphic) {
    engine_.log().warning("tween: cross-fade of a missing image skipped");
    return {};
  }
  Graphic* g = graphic.get();
  TweenRef r = add(Kind::DrawnAlpha, g, g, duration);
  Slot& s = slots_[r.status_->slot];
  s.to.x = clamp01(alpha);
  s.ease = Ease::Linear;
  return r;
}

TweenRef Tweens::sliderValue(const Ref<Slider>& slider, float value, float duration) {
  if (!slider) {
    engine_.log().warning("tween: value of a missing slider skipped");
    return {};
  }
  Slider* sl = slider.get();
  TweenRef r = add(Kind::SliderValue, sl, sl, duration);
  slots_[r.status_->slot].to.x = finiteOr(value, sl->value());
  return r;
}

int Tweens::kill(const Trackable* target, bool complete) {
  auto it = target ? perTarget_.find(target) : perTarget_.end();
  if (it == perTarget_.end()) return 0;
  Busy busy(*this);
  const std::uint64_t limit = serial_;  // tweens a completion starts here are left alone
  const std::vector<std::uint32_t> mine = it->second;  // callbacks may change the list
  int n = 0;
  for (std::uint32_t i : mine) {
    const Slot& s = slots_[i];
    if (!s.running || s.key != target || s.serial > limit) continue;
    end(i, complete);
    ++n;
  }
  return n;
}

int Tweens::killAll(bool complete) {
  if (running_ == 0) return 0;
  Busy busy(*this);
  const std::uint64_t limit = serial_;
  int n = 0;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (!s.running || s.serial > limit) continue;
    end(i, complete);
    ++n;
  }
  return n;
}

bool Tweens::isTweening(const Trackable* target) const {
  auto it = perTarget_.find(target);
  return it != perTarget_.end() && !it->second.empty();
}

std::vector<Tweens::Running> Tweens::runningOf(const Trackable* target) const {
  static constexpr const char* kNames[] = {"value", "move", "rotate", "jump", "fade", "drawn alpha", "slider value"};
  std::vector<Running> out;
  auto it = perTarget_.find(target);
  if (it == perTarget_.end()) return out;
  for (std::uint32_t i : it->second) {
    const Slot& s = slots_[i];
    if (s.running) out.push_back({kNames[static_cast<int>(s.kind)], s.duration, s.elapsed});
  }
  return out;
}

void Tweens::update(float scaledDt) {
  if (running_ == 0) return;
  const float unscaled = engine_.clock().unscaledDeltaTime();
  const std::uint64_t frame = engine_.frame();
  Busy busy(*this);
  const std::uint64_t limit = serial_;
  for (std::uint32_t i = 0, n = static_cast<std::uint32_t>(slots_.size()); i < n; ++i) {
    const Slot& s = slots_[i];
    if (!s.running || s.born >= frame || s.serial > limit) continue;
    const float dt = s.unscaled ? unscaled : scaledDt;
    if (!(dt > 0.0f)) continue;
    advance(i, dt);
  }
}

// ---- one tween ---------------------------------------------------------------------
// Everything below runs inside a Busy scope: a slot found here stays the same tween
// (and keeps its callbacks) until the scope ends, whatever the callbacks do.

void Tweens::begin(Slot& s) {
  s.started = true;
  switch (s.kind) {
    case Kind::Value: break;
    case Kind::Move:
    case Kind::Jump: {
      auto* o = static_cast<SceneObject*>(s.target);
      s.from = s.local ? o->localPosition() : o->position();
      break;
    }
    case Kind::Rotate: {
      auto* o = static_cast<SceneObject*>(s.target);
      s.from = s.local ? o->localEulerAngles() : o->eulerAngles();
      s.to = s.from + Vec3{deltaAngle(s.from.x, s.to.x), deltaAngle(s.from.y, s.to.y), deltaAngle(s.from.z, s.to.z)};
      break;
    }
    case Kind::Fade: s.from.x = static_cast<Graphic*>(s.target)->alpha(); break;
    case Kind::DrawnAlpha: s.from.x = static_cast<Graphic*>(s.target)->drawnAlpha(); break;
    case Kind::SliderValue: s.from.x = static_cast<Slider*>(s.target)->value(); break;
  }
}

bool Tweens::apply(std::uint32_t i, float e) {
  Slot& s = slots_[i];
  if (s.life && !s.life->alive) {
    finish(i, false);
    return false;
  }
  if (!s.started) begin(s);
  switch (s.kind) {
    case Kind::Value:
      if (s.onValue) s.onValue(mix(s.from.x, s.to.x, e));
      break;
    case Kind::Move: {
      auto* o = static_cast<SceneObject*>(s.target);
      Vec3 p = mix(s.from, s.to, e);
      if (s.snap) p = rounded(p);
      if (s.local) o->setLocalPosition(p);
      else o->setPosition(p);
      break;
    }
    case Kind::Rotate: {
      auto* o = static_cast<SceneObject*>(s.target);
      Vec3 r = mix(s.from, s.to, e);
      if (s.local) o->setLocalEulerAngles(r);
      else o->setEulerAngles(r);
      break;
    }
    case Kind::Jump: {
      auto* o = static_cast<SceneObject*>(s.target);
      Vec3 p = mix(s.from, s.to, e);
      // One parabola per hop over the straight line, peaking at `power` mid-hop.
      float hop = e >= 1.0f ? 0.0f : e * static_cast<float>(s.jumps);
      hop -= std::floor(hop);
      p.y += s.power * 4.0f * hop * (1.0f - hop);
      if (s.snap) p = rounded(p);
      o->setPosition(p);
      break;
    }
    case Kind::Fade: static_cast<Graphic*>(s.target)->setAlpha(mix(s.from.x, s.to.x, e)); break;
    case Kind::DrawnAlpha: static_cast<Graphic*>(s.target)->setDrawnAlpha(mix(s.from.x, s.to.x, e)); break;
    case Kind::SliderValue: static_cast<Slider*>(s.target)->setValue(mix(s.from.x, s.to.x, e)); break;
  }
  if (!s.running) return false;  // a listener or onValue killed it
  if (s.onUpdate) s.onUpdate();
  return s.running;
}

void Tweens::advance(std::uint32_t i, float dt) {
  Slot& s = slots_[i];
  if (s.life && !s.life->alive) {
    finish(i, false);
    return;
  }
  s.elapsed += dt;
  if (s.elapsed + kTimeEpsilon < s.delay) return;
  const double into = std::max(0.0, s.elapsed - s.delay);
  const bool done = into + kTimeEpsilon >= s.duration;
  const float t = done ? 1.0f : static_cast<float>(into / s.duration);
  if (!apply(i, done ? 1.0f : ease(s.ease, t))) return;
  if (done) finish(i, true);
}

void Tweens::end(std::uint32_t i, bool complete) {
  Slot& s = slots_[i];
  if (!s.running) return;
  const bool targetGone = s.life && !s.life->alive;
  if (complete && !targetGone) {
    if (apply(i, 1.0f)) finish(i, true);
  } else {
    finish(i, false);
  }
}

void Tweens::finish(std::uint32_t i, bool completed) {
  Slot& s = slots_[i];
  if (!s.running) return;
  s.running = false;
  --running_;
  s.status->state = completed ? TweenState::Completed : TweenState::Killed;
  forget(s.key, i);
  std::function<void()> then = std::move(completed ? s.onComplete : s.onKill);
  s.onComplete = nullptr;
  s.onKill = nullptr;
  ended_.push_back(i);
  if (then) then();
}

void Tweens::forget(const Trackable* key, std::uint32_t i) {
  if (!key) return;
  auto it = perTarget_.find(key);
  if (it == perTarget_.end()) return;
  auto& list = it->second;
  if (auto pos = std::find(list.begin(), list.end(), i); pos != list.end()) {
    *pos = list.back();
    list.pop_back();
  }
  if (list.empty()) perTarget_.erase(it);
}

void Tweens::sweep() {
  std::vector<std::uint32_t> ended;
  ended.swap(ended_);
  for (std::uint32_t i : ended) {
    slots_[i] = Slot{};
    free_.push_back(i);
  }
}

}  // namespace kalkan
