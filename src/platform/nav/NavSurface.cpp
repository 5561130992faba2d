#include "platform/nav/NavSurface.h"

#include "platform/nav/NavWorld.h"
#include "platform/scene/Engine.h"

namespace kalkan {

bool FieldTraits<NavArea>::read(const Json& v, NavArea* out, FieldReader& r, std::string& err) {
  if (!v.is_object()) {
    err = std::string("expected ") + kind;
    return false;
  }
  NavArea a;
  bool sized = false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() == "center") {
      if (!FieldTraits<Vec3>::read(it.value(), &a.center, r, err)) {
        err = "center: " + err;
        return false;
      }
    } else if (it.key() == "size") {
      if (!FieldTraits<Vec2>::read(it.value(), &a.size, r, err)) {
        err = "size: " + err;
        return false;
      }
      sized = true;
    } else {
      err = "unknown key \"" + it.key() + "\" (expected center, size)";
      return false;
    }
  }
  if (!sized) {
    err = "an area needs a \"size\"";
    return false;
  }
  if (!(a.size.x > 0.0f) || !(a.size.y > 0.0f)) {
    err = "size: both extents must be above 0";
    return false;
  }
  if (out) *out = a;
  return true;
}

Json FieldTraits<NavArea>::write(const NavArea& a) {
  return Json{{"center", FieldTraits<Vec3>::write(a.center)}, {"size", FieldTraits<Vec2>::write(a.size)}};
}

void NavSurface::describe(Describer<NavSurface>& d) {
  d.field("areas", &NavSurface::areas).op("areasChanged", &NavSurface::areasChanged);
}

void NavSurface::onEnable() {
  if (!world_) world_ = NavWorld::of(engine());
  world_->add(*this);
}

void NavSurface::onDisable() {
  if (world_) world_->remove(*this);
}

void NavSurface::areasChanged() {
  if (world_) world_->markDirty();
}

}  // namespace kalkan
