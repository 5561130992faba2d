/*
 * Holds the input state that drivers change between frames and game code reads during one. Driver
 * calls update touches, pointer, keys, buttons and axes, and pass accepted changes to the observer
 * through tell(). Pointer calls also reach the handlers on the pressed object at once. endFrame()
 * then ages touch phases and drops one-frame edges and movement, so it has to run after the
 * frame's reads.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>

#include "platform/scene/SceneObject.h"

namespace kalkan {

namespace {
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

std::string Input::lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// ---- touches -----------------------------------------------------------------------

Touch Input::touch(std::ptrdiff_t index) const {
  const TouchState* s = at(touches_, index);
  return s ? s->t : Touch{};
}

Input::TouchState* Input::findTouch(int fingerId) {
  for (auto& s : touches_)
    if (s.t.fingerId == fingerId) return &s;
  return nullptr;
}

int Input::beginTouch(Vec2 position) {
  if (!finite(position)) return -1;
  // A lifted touch keeps its id until endFrame() erases it. With fingers 0 and 2 present, the new
  // one gets 1.
  int id = 0;
  while (findTouch(id)) ++id;
  TouchState s;
  s.t = Touch{id, TouchStage::Began, position, {}};
  touches_.push_back(s);
  tell(InputEvent::Kind::TouchBegan, {}, id, position);
  return id;
}

bool Input::moveTouch(int fingerId, Vec2 position) {
  TouchState* s = findTouch(fingerId);
  if (!s || !finite(position) || s->deferredLift) return false;
  Touch& t = s->t;
  if (t.phase == TouchStage::Ended || t.phase == TouchStage::Canceled) return false;
  tell(InputEvent::Kind::TouchMoved, {}, fingerId, position);
  // The frame has yet to see Began, so the move is parked for endFrame(). A second move overwrites
  // the first, as only the last position matters.
  if (t.phase == TouchStage::Began) {
    s->deferredMove = true;
    s->deferredPos = position;
    return true;
  }
  // Moves within a frame add up: from x 10 to 13 and then 15 leaves a delta of 5.
  t.deltaPosition = t.deltaPosition + (position - t.position);
  t.position = position;
  t.phase = TouchStage::Moved;
  return true;
}

bool Input::lift(int fingerId, TouchStage phase) {
  TouchState* s = findTouch(fingerId);
  if (!s || s->deferredLift) return false;
  Touch& t = s->t;
  if (t.phase == TouchStage::Ended || t.phase == TouchStage::Canceled) return false;
  tell(phase == TouchStage::Ended ? InputEvent::Kind::TouchEnded : InputEvent::Kind::TouchCanceled, {}, fingerId);
  // A touch begun and lifted between the same two frames still shows Began for one frame and its
  // final phase on the next.
  if (t.phase == TouchStage::Began) {
    s->deferredLift = true;
    s->deferredPhase = phase;
    return true;
  }
  t.phase = phase;  // keeps this frame's movement in deltaPosition
  return true;
}

// ---- pointer -----------------------------------------------------------------------

template <class F>
void Input::tellPressed(F&& call) {
  SceneObject* o = pressed_.tryGet();
  if (!o || !o->active()) return;
  // A handler may add or destroy components: walk a checked copy of the list.
  std::vector<Ref<Component>> comps;
  // Checked references rather than raw pointers, so a component destroyed by an earlier handler
  // reads null below and is skipped.
  for (auto& c : o->components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.tryGet();
    if (!c || !c->running()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c)) call(*h);
  }
}

void Input::pressOn(SceneObject* object) {
  if (pointerHeld_) release();
  pointerHeld_ = true;
  // An inactive or dying object counts as nothing: the pointer is held, but no handler hears of
  // it.
  pressed_ = (object && object->active() && !object->destroyPending()) ? object : nullptr;
  tell(InputEvent::Kind::PointerDown, {}, -1, {}, 0, pressed_.tryGet());
  tellPressed([](PointerHandler& h) { h.onPointerDown(); });
}

void Input::dragBy(Vec2 delta) {
  if (!finite(delta)) return;
  tell(InputEvent::Kind::Drag, {}, -1, delta);
  pointerDelta_ = pointerDelta_ + delta;
  pointerPos_ = pointerPos_ + delta;
  if (pointerHeld_) tellPressed([delta](PointerHandler& h) { h.onPointerDrag(delta); });
}

void Input::release() {
  if (!pointerHeld_) return;
  tell(InputEvent::Kind::PointerUp);
  // Cleared before the handlers run, so a release() from inside onPointerUp returns at once.
  // pressed_ has to last until they have been told.
  pointerHeld_ = false;
  tellPressed([](PointerHandler& h) { h.onPointerUp(); });
  pressed_.reset();
}

// ---- keys, buttons, axes -----------------------------------------------------------

bool Input::Edges::press(std::string name) {
  // Pressing a held name again makes no new down edge. A press and release between two frames
  // leaves both edges set, so a quick tap is still seen though held() is false.
  if (held(name)) return false;
  down_.insert(name);
  held_.insert(std::move(name));
  return true;
}

bool Input::Edges::release(const std::string& name) {
  auto it = held_.find(name);
  if (it == held_.end()) return false;
  held_.erase(it);
  up_.insert(name);
  return true;
}

void Input::pressKey(std::string_view name) {
  std::string k = lower(name);
  if (keys_.press(k)) tell(InputEvent::Kind::KeyDown, k);
}
void Input::releaseKey(std::string_view name) {
  std::string k = lower(name);
  if (keys_.release(k)) tell(InputEvent::Kind::KeyUp, k);
}
void Input::setButtonDown(std::string_view name) {
  if (buttons_.press(std::string(name))) tell(InputEvent::Kind::ButtonDown, name);
}
void Input::setButtonUp(std::string_view name) {
  if (buttons_.release(std::string(name))) tell(InputEvent::Kind::ButtonUp, name);
}

bool Input::keyHeld(std::string_view name) const { return keys_.held(lower(name)); }
bool Input::keyPressed(std::string_view name) const { return keys_.down(lower(name)); }
bool Input::keyReleased(std::string_view name) const { return keys_.up(lower(name)); }

float Input::axis(std::string_view name) const {
  if (name == "Mouse X") return pointerDelta_.x;
  if (name == "Mouse Y") return pointerDelta_.y;
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

bool Input::setAxis(std::string_view name, float value) {
  if (name == "Mouse X" || name == "Mouse Y") return false;
  // NaN is tested first because clamp would let it through; infinities end at -1 or 1.
  float v = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  auto it = axes_.find(name);
  // An axis never set already reads 0, so storing a first 0 is no change and goes unobserved.
  const bool changed = it == axes_.end() ? v != 0.0f : it->second != v;
  if (it == axes_.end())
    axes_.emplace(std::string(name), v);
  else
    it->second = v;
  if (changed) tell(InputEvent::Kind::Axis, name, -1, {}, v);
  return true;
}

// ---- frame -------------------------------------------------------------------------

void Input::endFrame() {
  // Erased before phases advance: a deferred lift that becomes Ended below must stay for one whole
  // frame, until the next endFrame().
  std::erase_if(touches_, [](const TouchState& s) {
    return s.t.phase == TouchStage::Ended || s.t.phase == TouchStage::Canceled;
  });
  for (auto& s : touches_) {
    Touch& t = s.t;
    t.deltaPosition = {};
    if (t.phase == TouchStage::Began && (s.deferredMove || s.deferredLift)) {
      if (s.deferredMove) {
        // Began at x 10 and moved to 14 shows Moved with a delta of 4 on the next frame. If it was
        // lifted too, the phase becomes Ended or Canceled but the position and delta stay.
        t.deltaPosition = s.deferredPos - t.position;
        t.position = s.deferredPos;
        t.phase = TouchStage::Moved;
      }
      if (s.deferredLift) t.phase = s.deferredPhase;
      s.deferredMove = s.deferredLift = false;
    } else {
      t.phase = TouchStage::Stationary;
    }
  }
  keys_.endFrame();
  buttons_.endFrame();
  pointerDelta_ = {};
}

// Clears state directly instead of going through release() or lift(), so the observer hears
// nothing either; it stays set for later calls.
void Input::reset() {
  touches_.clear();
  keys_.clear();
  buttons_.clear();
  axes_.clear();
  pointerHeld_ = false;
  pressed_.reset();
  pointerDelta_ = {};
}

}  // namespace kalkan
