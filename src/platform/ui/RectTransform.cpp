/*
 * Computes a rectangle from anchors given as fractions of the parent's size, a size added to the
 * anchored area, and a pivot position. Position and size are stored; the two edge offsets are
 * derived from them and, when set, are converted back. Offsets read from scene data wait in
 * pending fields until settle() applies them, so methods that read or change position or size
 * settle first. While the screen is taller than wide, a second pair of anchors, if given, replaces
 * the first. size() climbs through the ancestors up to the screen, with nothing cached.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Screen.h"

namespace kalkan {

namespace {
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void RectTransform::settle() const {
  if (!hasPendingMin_ && !hasPendingMax_) return;
  const bool doMin = hasPendingMin_, doMax = hasPendingMax_;
  // The flags drop first because setOffsetMin calls offsetMin, which calls settle again; with a
  // flag still up that would recurse without end.
  hasPendingMin_ = hasPendingMax_ = false;
  auto* self = const_cast<RectTransform*>(this);
  if (doMin) self->setOffsetMin(pendingMin_);
  if (doMax) self->setOffsetMax(pendingMax_);
}

bool RectTransform::portraitNow() const {
  if (!hasPortrait_) return false;
  const Screen& s = engine().screen();
  // A square screen counts as not upright and keeps the ordinary anchors.
  return s.height() > s.width();
}

Vec2 RectTransform::anchorMin() const {
  settle();
  return portraitNow() ? portraitMin_ : anchorMin_;
}

Vec2 RectTransform::anchorMax() const {
  settle();
  return portraitNow() ? portraitMax_ : anchorMax_;
}

void RectTransform::setPortraitAnchors(Vec2 min, Vec2 max) {
  if (!finite(min) || !finite(max)) return;
  portraitMin_ = min;
  portraitMax_ = max;
  hasPortrait_ = true;
}

Vec2 RectTransform::offsetMin() const {
  settle();
  return anchoredPosition_ - mul(sizeDelta_, pivot_);
}

Vec2 RectTransform::offsetMax() const {
  settle();
  return anchoredPosition_ + mul(sizeDelta_, Vec2{1.0f, 1.0f} - pivot_);
}

void RectTransform::setAnchorMin(Vec2 v) {
  settle();
  // Writes the pair in force now, so a change made while upright leaves the ordinary anchors alone
  // when portrait ones exist.
  if (finite(v)) (portraitNow() ? portraitMin_ : anchorMin_) = v;
}
void RectTransform::setAnchorMax(Vec2 v) {
  settle();
  if (finite(v)) (portraitNow() ? portraitMax_ : anchorMax_) = v;
}
void RectTransform::setAnchoredPosition(Vec2 v) {
  // Settling first keeps a pending edge from being applied later over the new position.
  settle();
  if (finite(v)) anchoredPosition_ = v;
}
void RectTransform::setSizeDelta(Vec2 v) {
  settle();
  if (finite(v)) sizeDelta_ = v;
}
void RectTransform::setPivot(Vec2 v) {
  settle();
  if (finite(v)) pivot_ = v;
}

void RectTransform::setOffsetMin(Vec2 v) {
  if (!finite(v)) return;
  // The lower-left edge moves; the upper-right one stays where it is.
  Vec2 shift = v - offsetMin();
  // With pivot 0.5, size 100 and position 0 the edges are -50 and 50. Moving the lower one to -30
  // gives shift 20, size 80 and position 10, so the edges become -30 and 50.
  sizeDelta_ = sizeDelta_ - shift;
  anchoredPosition_ = anchoredPosition_ + mul(shift, Vec2{1.0f, 1.0f} - pivot_);
}

void RectTransform::setOffsetMax(Vec2 v) {
  if (!finite(v)) return;
  Vec2 shift = v - offsetMax();
  sizeDelta_ = sizeDelta_ + shift;
  anchoredPosition_ = anchoredPosition_ + mul(shift, pivot_);
}

void RectTransform::stretchToParent() {
  setAnchorMin({0, 0});
  setAnchorMax({1, 1});
  setOffsetMin({0, 0});
  setOffsetMax({0, 0});
}

Vec2 RectTransform::parentSize() const {
  if (SceneObject* p = object().parent())
    if (auto* rt = p->getComponentInParent<RectTransform>()) return rt->size();
  const Screen& s = engine().screen();
  return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

Vec2 RectTransform::size() const {
  settle();
  // A parent 1920 wide with anchors 0.25 and 0.75 and 100 in sizeDelta_ gives 960 + 100 = 1060.
  Vec2 s = mul(parentSize(), anchorMax() - anchorMin()) + sizeDelta_;
  return {std::max(0.0f, finiteOr(s.x)), std::max(0.0f, finiteOr(s.y))};
}

void RectTransform::setSize(Vec2 s) {
  settle();
  if (!finite(s)) return;
  sizeDelta_ = s - mul(parentSize(), anchorMax() - anchorMin());
}

void RectTransform::describe(Describer<RectTransform>& d) {
  d.field("anchorMin", &RectTransform::anchorMin_)
      .field("anchorMax", &RectTransform::anchorMax_)
      .field("anchoredPosition", &RectTransform::anchoredPosition_)
      .field("sizeDelta", &RectTransform::sizeDelta_)
      .field("pivot", &RectTransform::pivot_);
}

void RectTransform::describeEdges(TypeInfo& info) {
  auto edge = [&info](const char* name, Vec2 RectTransform::*pending, bool RectTransform::*flag, bool isMin) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldTraits<Vec2>::kind;
    // Only parks the value: converting it here would use a position, size and pivot that later
    // keys may still replace.
    f.read = [pending, flag](Component* c, const Json& v, FieldReader& r, std::string& err) {
      auto* rt = static_cast<RectTransform*>(c);
      if (!FieldTraits<Vec2>::read(v, rt ? &(rt->*pending) : nullptr, r, err)) return false;
      if (rt) rt->*flag = true;
      return true;
    };
    f.get = [isMin](const Component& c) {
      const auto& rt = static_cast<const RectTransform&>(c);
      return FieldTraits<Vec2>::write(isMin ? rt.offsetMin() : rt.offsetMax());
    };
    info.fields.push_back(std::move(f));
  };
  edge("offsetMin", &RectTransform::pendingMin_, &RectTransform::hasPendingMin_, true);
  edge("offsetMax", &RectTransform::pendingMax_, &RectTransform::hasPendingMax_, false);
  auto upright = [&info](const char* name, Vec2 RectTransform::*field) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldTraits<Vec2>::kind;
    f.read = [field](Component* c, const Json& v, FieldReader& r, std::string& err) {
      auto* rt = static_cast<RectTransform*>(c);
      if (!FieldTraits<Vec2>::read(v, rt ? &(rt->*field) : nullptr, r, err)) return false;
      if (rt) rt->hasPortrait_ = true;
      return true;
    };
    f.get = [field](const Component& c) {
      const auto& rt = static_cast<const RectTransform&>(c);
      // Gives an empty Json when there are no upright anchors, so unused members are not reported
      // as data.
      return rt.hasPortrait_ ? FieldTraits<Vec2>::write(rt.*field) : Json();
    };
    info.fields.push_back(std::move(f));
  };
  upright("portraitAnchorMin", &RectTransform::portraitMin_);
  upright("portraitAnchorMax", &RectTransform::portraitMax_);
}

}  // namespace kalkan
