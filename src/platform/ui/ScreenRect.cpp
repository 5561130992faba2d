/*
 * Resolves the size of a widget's rectangle within its parent's, and converts between the stored
 * form (pivot position, size over the anchors) and the edge form. describe() binds the stored
 * members, and describeEdges() adds the edges and upright anchors as extra fields. Edges loaded
 * that way stay pending until onCreate() or another accessor calls settle(); after that only the
 * stored form counts. portraitNow() picks the anchor pair for both reading and writing, so the
 * same call can touch different members as the screen turns.
 */
#include "platform/ui/ScreenRect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Screen.h"

namespace kalkan {

namespace {
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void ScreenRect::settle() const {
  if (!hasPendingMin_ && !hasPendingMax_) return;
  const bool doMin = hasPendingMin_, doMax = hasPendingMax_;
  hasPendingMin_ = hasPendingMax_ = false;
  auto* self = const_cast<ScreenRect*>(this);
  // From the default size, position and pivot, pending edges 10 and -10 on one axis give size 40
  // and position 30 after the first call, then size -20 and position 0 after the second. Each call
  // keeps the other edge, so either order ends the same.
  if (doMin) self->setOffsetMin(pendingMin_);
  if (doMax) self->setOffsetMax(pendingMax_);
}

bool ScreenRect::portraitNow() const {
  if (!hasPortrait_) return false;
  const Screen& s = engine().module<Screen>();
  return s.height() > s.width();
}

Vec2 ScreenRect::anchorMin() const {
  settle();
  return portraitNow() ? portraitMin_ : anchorMin_;
}

Vec2 ScreenRect::anchorMax() const {
  settle();
  return portraitNow() ? portraitMax_ : anchorMax_;
}

void ScreenRect::setPortraitAnchors(Vec2 min, Vec2 max) {
  // Both vectors must be finite or neither is taken, so the pair is never half updated.
  if (!finite(min) || !finite(max)) return;
  portraitMin_ = min;
  portraitMax_ = max;
  hasPortrait_ = true;
}

Vec2 ScreenRect::offsetMin() const {
  settle();
  return anchoredPosition_ - mul(sizeOverAnchors_, pivot_);
}

Vec2 ScreenRect::offsetMax() const {
  settle();
  return anchoredPosition_ + mul(sizeOverAnchors_, Vec2{1.0f, 1.0f} - pivot_);
}

void ScreenRect::setAnchorMin(Vec2 v) {
  settle();
  if (finite(v)) (portraitNow() ? portraitMin_ : anchorMin_) = v;
}
void ScreenRect::setAnchorMax(Vec2 v) {
  settle();
  if (finite(v)) (portraitNow() ? portraitMax_ : anchorMax_) = v;
}
void ScreenRect::setAnchoredPosition(Vec2 v) {
  settle();
  if (finite(v)) anchoredPosition_ = v;
}
void ScreenRect::setSizeOverAnchors(Vec2 v) {
  settle();
  if (finite(v)) sizeOverAnchors_ = v;
}
void ScreenRect::setPivot(Vec2 v) {
  settle();
  if (finite(v)) pivot_ = v;
}

void ScreenRect::setOffsetMin(Vec2 v) {
  if (!finite(v)) return;
  // The lower-left edge moves; the upper-right one stays where it is.
  Vec2 shift = v - offsetMin();
  sizeOverAnchors_ = sizeOverAnchors_ - shift;
  anchoredPosition_ = anchoredPosition_ + mul(shift, Vec2{1.0f, 1.0f} - pivot_);
}

void ScreenRect::setOffsetMax(Vec2 v) {
  if (!finite(v)) return;
  // offsetMax() settles before it answers, so the members changed below already include any
  // pending edges.
  Vec2 shift = v - offsetMax();
  sizeOverAnchors_ = sizeOverAnchors_ + shift;
  anchoredPosition_ = anchoredPosition_ + mul(shift, pivot_);
}

void ScreenRect::stretchToParent() {
  // Only the pair in force is set: on an upright screen with portrait anchors, the ordinary ones
  // stay as they were.
  setAnchorMin({0, 0});
  setAnchorMax({1, 1});
  setOffsetMin({0, 0});
  setOffsetMax({0, 0});
}

Vec2 ScreenRect::parentSize() const {
  // The ancestor's size() asks for its own parent's in turn, so a change higher up shows at the
  // next call.
  if (SceneObject* p = object().parent())
    if (auto* rt = p->findAbove<ScreenRect>()) return rt->size();
  const Screen& s = engine().module<Screen>();
  return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

Vec2 ScreenRect::size() const {
  settle();
  Vec2 s = mul(parentSize(), anchorMax() - anchorMin()) + sizeOverAnchors_;
  return {std::max(0.0f, finiteOr(s.x)), std::max(0.0f, finiteOr(s.y))};
}

void ScreenRect::setSize(Vec2 s) {
  settle();
  if (!finite(s)) return;
  // The result may be negative: 500 inside a fully stretched 1920 stores -1420, and size() adds
  // the 1920 back.
  sizeOverAnchors_ = s - mul(parentSize(), anchorMax() - anchorMin());
}

void ScreenRect::describe(Describer<ScreenRect>& d) {
  d.field("anchorMin", &ScreenRect::anchorMin_)
      .field("anchorMax", &ScreenRect::anchorMax_)
      .field("anchoredPosition", &ScreenRect::anchoredPosition_)
      .field("size", &ScreenRect::sizeOverAnchors_)
      .field("pivot", &ScreenRect::pivot_);
}

void ScreenRect::describeEdges(TypeInfo& info) {
  auto edge = [&info](const char* name, Vec2 ScreenRect::*pending, bool ScreenRect::*flag, bool isMin) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldTraits<Vec2>::kind;
    f.read = [pending, flag](Component* c, const Json& v, FieldReader& r, std::string& err) {
      auto* rt = static_cast<ScreenRect*>(c);
      // With a null component the value is still read, and a failure still returns false, but
      // nothing is stored.
      if (!FieldTraits<Vec2>::read(v, rt ? &(rt->*pending) : nullptr, r, err)) return false;
      if (rt) rt->*flag = true;
      return true;
    };
    f.get = [isMin](const Component& c) {
      const auto& rt = static_cast<const ScreenRect&>(c);
      return FieldTraits<Vec2>::write(isMin ? rt.offsetMin() : rt.offsetMax());
    };
    info.fields.push_back(std::move(f));
  };
  edge("offsetMin", &ScreenRect::pendingMin_, &ScreenRect::hasPendingMin_, true);
  edge("offsetMax", &ScreenRect::pendingMax_, &ScreenRect::hasPendingMax_, false);
  auto upright = [&info](const char* name, Vec2 ScreenRect::*field) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldTraits<Vec2>::kind;
    f.read = [field](Component* c, const Json& v, FieldReader& r, std::string& err) {
      auto* rt = static_cast<ScreenRect*>(c);
      if (!FieldTraits<Vec2>::read(v, rt ? &(rt->*field) : nullptr, r, err)) return false;
      // One portrait key is enough to switch the pair on; the other corner keeps the value it had.
      if (rt) rt->hasPortrait_ = true;
      return true;
    };
    f.get = [field](const Component& c) {
      const auto& rt = static_cast<const ScreenRect&>(c);
      return rt.hasPortrait_ ? FieldTraits<Vec2>::write(rt.*field) : Json();
    };
    info.fields.push_back(std::move(f));
  };
  upright("portraitAnchorMin", &ScreenRect::portraitMin_);
  upright("portraitAnchorMax", &ScreenRect::portraitMax_);
}

}  // namespace kalkan
