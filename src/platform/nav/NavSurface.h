#pragma once
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Registry.h"

namespace kalkan {

class NavWorld;

// One walkable rectangle on the XZ plane. `center` is an offset from the surface's
// object position in world axes (the object's rotation and scale do not apply), and
// its height is the walking height; `size` is the extent along X and Z.
//   {"center": [0, 0, 5], "size": [40, 20]}
struct NavArea {
  Vec3 center;
  Vec2 size{1, 1};
};

template <>
struct FieldTraits<NavArea> {
  static constexpr const char* kind = "a walkable area ({\"center\": [x, y, z], \"size\": [x, z]})";
  static bool read(const Json& v, NavArea* out, FieldReader& r, std::string& err);
  static Json write(const NavArea& a);
};

// The walkable surface of a scene: a list of areas on one component; a scene may
// carry any number of surfaces, and their areas together are the navigation mesh.
// Areas may overlap or touch; agents walk straight lines across their union.
//   {"type": "NavSurface", "areas": [{"size": [100, 100]}, {"center": [60, 2, 0], "size": [20, 8]}]}
// A disabled surface (or one on an inactive object) is not walkable. Moving the
// surface's object moves its areas; a change to `areas` made in code takes effect
// after areasChanged().
class NavSurface : public Component {
 public:
  std::vector<NavArea> areas;

  static void describe(Describer<NavSurface>& d);
  void onEnable() override;
  void onDisable() override;
  void areasChanged();

 private:
  std::shared_ptr<NavWorld> world_;
};

}  // namespace kalkan
