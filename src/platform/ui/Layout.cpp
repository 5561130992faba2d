#include "platform/ui/Layout.h"

#include <vector>

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenRect.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace kalkan {

namespace {

// Layout coordinates to screen pixels: an axis-aligned scale and shift.
struct Frame {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Vec2 map(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
  // This frame followed by a scale of `s` about the layout point `about`.
  Frame scaledAbout(Vec2 about, Vec2 s) const {
    Frame f;
    f.sx = sx * s.x;
    f.sy = sy * s.y;
    f.tx = tx + sx * (about.x - about.x * s.x);
    f.ty = ty + sy * (about.y - about.y * s.y);
    return f;
  }
};

struct Walker {
  const std::function<void(const LaidOut&)>& visit;
  // Looked up by registered type: pointer compares, where a cast per component of every
  // object in a crowded scene would cost more than the drawing.
  const TypeInfo* rtType;

  const ScreenRect* rectOf(const SceneObject& o) const {
    if (rtType) return static_cast<const ScreenRect*>(o.component(*rtType));
    return o.component<ScreenRect>();
  }

  // `parent` is the layout rectangle children are placed in, in `frame`'s coordinates.
  void walk(SceneObject& o, const PixelRect& parent, const Frame& frame, int depth, bool inUi) {
    if (!o.active()) return;
    PixelRect layoutRect = parent;
    Frame f = frame;
    const ScreenRect* rt = rectOf(o);
    if (rt) {
      Vec2 amin = rt->anchorMin(), amax = rt->anchorMax(), omin = rt->offsetMin(), omax = rt->offsetMax();
      float pw = parent.width(), ph = parent.height();
      layoutRect.x0 = parent.x0 + amin.x * pw + omin.x;
      layoutRect.y0 = parent.y0 + amin.y * ph + omin.y;
      layoutRect.x1 = parent.x0 + amax.x * pw + omax.x;
      layoutRect.y1 = parent.y0 + amax.y * ph + omax.y;
      Vec3 s = o.localScale();
      if (s.x != 1.0f || s.y != 1.0f) {
        Vec2 pv = rt->pivot();
        Vec2 about{layoutRect.x0 + pv.x * layoutRect.width(), layoutRect.y0 + pv.y * layoutRect.height()};
        f = frame.scaledAbout(about, {s.x, s.y});
      }
      inUi = true;
    }
    if (inUi) {
      Vec2 a = f.map({layoutRect.x0, layoutRect.y0}), b = f.map({layoutRect.x1, layoutRect.y1});
      LaidOut l;
      l.object = &o;
      l.rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      l.depth = depth;
      visit(l);
    }
    // By index: a visitor that presses a button may change the hierarchy under us.
    for (std::size_t i = 0; i < o.children().size(); ++i)
      walk(*o.children()[i], layoutRect, f, inUi ? depth + 1 : depth, inUi);
  }
};

template <class T>
bool enabledOn(const SceneObject& o) {
  const T* c = o.component<T>();
  return c && c->enabled();
}

// The widget that handles a click landing on `o`: o's own or its nearest ancestor's.
SceneObject* handlerOf(SceneObject* o) {
  for (; o; o = o->parent())
    if (enabledOn<Button>(*o) || enabledOn<Toggle>(*o) || enabledOn<Slider>(*o) || enabledOn<Dropdown>(*o)) return o;
  return nullptr;
}

bool press(SceneObject& w, Vec2 point, const PixelRect& rect) {
  if (Button* b = w.component<Button>(); b && b->enabled()) return b->click();
  if (Toggle* t = w.component<Toggle>(); t && t->enabled()) return t->click();
  if (Slider* s = w.component<Slider>(); s && s->enabled()) {
    if (rect.width() > 0) s->setNormalizedValue((point.x - rect.x0) / rect.width());
    return true;
  }
  if (Dropdown* d = w.component<Dropdown>(); d && d->enabled()) {
    if (d->options().empty()) return false;
    d->setValue((d->value() + 1) % static_cast<int>(d->options().size()));
    return true;
  }
  return false;
}

bool isUnder(const SceneObject* o, const SceneObject& ancestor) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

}  // namespace

void layOutScreen(Engine& engine, const std::function<void(const LaidOut&)>& visit) {
  const Screen& s = engine.module<Screen>();
  PixelRect screen{0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())};
  Walker w{visit, engine.types().find<ScreenRect>()};
  // What is kept across loads (the loading overlay) covers every scene loaded under it,
  // though the scene's objects were made after it.
  const std::vector<SceneObject*> roots = engine.roots();
  for (SceneObject* root : roots)
    if (!root->keptAcrossLoads()) w.walk(*root, screen, Frame{}, 0, false);
  for (SceneObject* root : roots)
    if (root->keptAcrossLoads()) w.walk(*root, screen, Frame{}, 0, false);
}

PixelRect screenRectOf(Engine& engine, const SceneObject& object) {
  PixelRect out;
  layOutScreen(engine, [&](const LaidOut& l) {
    if (l.object == &object) out = l.rect;
  });
  return out;
}

bool takesClicks(const SceneObject& o) {
  const Image* img = o.component<Image>();
  return (img && img->enabled() && img->visibleAlpha() > 0.0f) || enabledOn<Button>(o) || enabledOn<Toggle>(o) ||
         enabledOn<Slider>(o) || enabledOn<Dropdown>(o);
}

SceneObject* clickTargetAt(Engine& engine, Vec2 point) {
  SceneObject* top = nullptr;
  layOutScreen(engine, [&](const LaidOut& l) {
    if (l.rect.contains(point) && takesClicks(*l.object)) top = l.object;
  });
  return top;
}

SceneObject* widgetAt(Engine& engine, Vec2 point) { return handlerOf(clickTargetAt(engine, point)); }

SceneObject* clickAt(Engine& engine, Vec2 point) {
  SceneObject* w = widgetAt(engine, point);
  if (!w) return nullptr;
  if (const Screen::Observer* o = engine.module<Screen>().observer(); o && o->clicked) o->clicked(*w, point);
  return press(*w, point, screenRectOf(engine, *w)) ? w : nullptr;
}

SceneObject* coverOf(Engine& engine, SceneObject& widget) {
  bool laidOut = false;
  PixelRect rect;
  SceneObject* top = nullptr;
  Vec2 at;
  layOutScreen(engine, [&](const LaidOut& l) {
    if (l.object == &widget) {
      laidOut = true;
      rect = l.rect;
      at = rect.center();
      top = nullptr;  // only what comes after the widget can cover it
    }
    if (laidOut && l.rect.contains(at) && takesClicks(*l.object)) top = l.object;
  });
  // A widget outside any screen layout (made in code, or in a scene without one) is
  // reached directly.
  if (laidOut && !rect.empty() && top && !isUnder(top, widget) && handlerOf(top) != &widget) return top;
  return nullptr;
}

TapResult tapWidget(Engine& engine, SceneObject& widget) {
  if (const Screen::Observer* o = engine.module<Screen>().observer(); o && o->tapped) o->tapped(widget);
  TapResult r;
  if (SceneObject* top = coverOf(engine, widget)) {
    r.coveredBy = top->path();
    return r;
  }
  PixelRect rect = screenRectOf(engine, widget);
  r.took = press(widget, rect.center(), rect);
  return r;
}

}  // namespace kalkan
