#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kalkan {

template <class T>
class Describer;
class TypeInfo;

// A widget's rectangle inside its parent's (the nearest ScreenRect above it, or the
// screen at the root). The anchors are fractions of the parent's size; sizeOverAnchors is
// how much larger than the anchored area the rectangle is; anchoredPosition places the
// pivot relative to the anchors. The edge offsets are the same rectangle seen from its
// corners: setting one edge moves that edge only. A widget may have anchors of its own
// for a screen taller than wide (a phone held upright); they are the anchors in force
// while the screen is so.
class ScreenRect : public Component {
 public:
  Vec2 anchorMin() const;
  Vec2 anchorMax() const;
  bool hasPortraitAnchors() const { return hasPortrait_; }
  void setPortraitAnchors(Vec2 min, Vec2 max);
  Vec2 anchoredPosition() const { settle(); return anchoredPosition_; }
  Vec2 sizeOverAnchors() const { settle(); return sizeOverAnchors_; }
  Vec2 pivot() const { settle(); return pivot_; }
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;

  // Non-finite vectors are ignored.
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  void setSizeOverAnchors(Vec2 v);
  void setPivot(Vec2 v);
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);
  // Fills the parent: anchors (0, 0) to (1, 1), every edge offset 0.
  void stretchToParent();

  // The computed size of the rectangle, never negative.
  Vec2 size() const;
  // Sets sizeOverAnchors so that the computed size becomes `s` with the current anchors.
  void setSize(Vec2 s);
  // The size of the rectangle this one is laid out in.
  Vec2 parentSize() const;

  void onCreate() override { settle(); }
  static void describe(Describer<ScreenRect>& d);
  // The edge offsets as scene fields: given in data, they win over sizeOverAnchors and
  // anchoredPosition, whatever the order of the keys. Also the upright screen's anchors
  // (portraitAnchorMin, portraitAnchorMax), which only data that gives them has.
  static void describeEdges(TypeInfo& info);

 private:
  void settle() const;
  bool portraitNow() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 anchoredPosition_;
  Vec2 sizeOverAnchors_{100.0f, 100.0f};
  Vec2 pivot_{0.5f, 0.5f};
  // Edge offsets read from scene data, applied on first use.
  mutable Vec2 pendingMin_, pendingMax_;
  mutable bool hasPendingMin_ = false, hasPendingMax_ = false;
  Vec2 portraitMin_, portraitMax_{1.0f, 1.0f};
  bool hasPortrait_ = false;
};

}  // namespace kalkan
