/*
 * Reads and writes the JSON forms of areas, layer lists and mesh file names, and keeps a surface
 * registered with the NavWorld while it is active. Each read works on a local value and sets the
 * output once all checks have passed, so a failure leaves the output alone and a null output just
 * checks the value. bakeSettings() turns the raw fields into settings within range.
 */
#include "platform/nav/NavSurface.h"

#include <algorithm>
#include <string_view>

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
  // Walks the keys that are present instead of looking up the known ones, so a misspelt key is
  // reported and not silently ignored.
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
  // Written as a negated comparison so that NaN is refused as well.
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

bool FieldTraits<NavLayers>::read(const Json& v, NavLayers* out, FieldReader&, std::string& err) {
  if (!v.is_array()) {
    err = std::string("expected ") + kind;
    return false;
  }
  NavLayers l;
  for (const Json& e : v) {
    // An entry that is not a string gets -1 and ends in the same error as an unknown name.
    const int index = e.is_string() ? layerIndex(e.get<std::string>()) : -1;
    if (index < 0) {
      err = "unknown layer " + e.dump() + " (known: " + layerNameList() + ")";
      return false;
    }
    // The names are kept beside the mask because write() gives them back in their original order.
    // A repeated name stays in the list but adds nothing to the mask.
    l.names.push_back(e.get<std::string>());
    l.mask |= layerBit(index);
  }
  if (out) *out = std::move(l);
  return true;
}

Json FieldTraits<NavLayers>::write(const NavLayers& l) { return l.names; }

bool FieldTraits<NavMeshFile>::read(const Json& v, NavMeshFile* out, FieldReader&, std::string& err) {
  static constexpr std::string_view kSuffix = ".navmesh";
  const std::string name = v.is_string() ? v.get<std::string>() : std::string();
  // "town.navmesh" passes, while "maps/town.navmesh", ".navmesh" and "town.bin" do not.
  const bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos && name[0] != '.' &&
                     name.size() > kSuffix.size() && name.ends_with(kSuffix);
  if (!plain) {
    err = std::string("expected ") + kind + " with no folder in it";
    return false;
  }
  if (out) out->name = name;
  return true;
}

void NavSurface::describe(Describer<NavSurface>& d) {
  d.field("areas", &NavSurface::areas)
      .field("blockingLayers", &NavSurface::blockingLayers)
      .field("agentRadius", &NavSurface::agentRadius)
      .field("agentHeight", &NavSurface::agentHeight)
      .field("agentClimb", &NavSurface::agentClimb)
      .field("agentSlope", &NavSurface::agentSlope)
      .field("cellSize", &NavSurface::cellSize)
      .field("bakedMesh", &NavSurface::bakedMesh)
      .op("areasChanged", &NavSurface::areasChanged);
}

NavBakeSettings NavSurface::bakeSettings() const {
  // Out-of-range settings bake as the nearest sensible ones rather than not at all.
  NavBakeSettings s;
  // std::clamp lets NaN through, so finiteOr has to come first.
  s.agentRadius = std::clamp(finiteOr(agentRadius, 0.5f), 0.05f, 5.0f);
  s.agentHeight = std::clamp(finiteOr(agentHeight, 2.0f), 0.1f, 20.0f);
  s.agentClimb = std::clamp(finiteOr(agentClimb, 0.4f), 0.0f, 5.0f);
  s.agentSlope = std::clamp(finiteOr(agentSlope, 45.0f), 0.0f, 90.0f);
  s.cellSize = std::clamp(finiteOr(cellSize, 0.3f), 0.05f, 2.0f);
  // Half the climb, and at most 0.2, so that a step of the full climb spans at least two cells:
  // 0.4 gives 0.2 and 0.1 gives 0.05. The floor of 0.02 below takes over for climbs under 0.04.
  s.cellHeight = std::min(0.2f, s.agentClimb > 0.0f ? s.agentClimb * 0.5f : 0.2f);
  if (s.cellHeight < 0.02f) s.cellHeight = 0.02f;
  return s;
}

void NavSurface::onActivate() {
  if (!world_) world_ = &NavWorld::of(engine());
  world_->add(*this);
}

void NavSurface::onDeactivate() {
  if (world_) world_->remove(*this);
}

void NavSurface::areasChanged() {
  // Before the first activation there is no world to tell, and the call does nothing.
  if (world_) world_->markDirty();
}

}  // namespace kalkan
