#pragma once
#include <map>
#include <string>

#include "platform/core/Math.h"
#include "platform/reflect/Fields.h"

namespace kalkan {

// A surface description by name (listed under "materials" in content/assets.json) with
// the colour properties code sets on it ("_EmissionColor"). A renderer owns its own
// copies, so changing one renderer's material leaves every other renderer's alone.
struct Material {
  std::string name;
  std::map<std::string, Color, std::less<>> colors;

  bool empty() const { return name.empty(); }
  void setColor(std::string_view property, const Color& c) { colors[std::string(property)] = c; }
  // The property's value, or transparent black when it was never set.
  Color color(std::string_view property) const;
  bool hasColor(std::string_view property) const { return colors.find(property) != colors.end(); }
  bool operator==(const Material&) const = default;
};

template <>
struct FieldTraits<Material> {
  static constexpr const char* kind = "a material name";
  static bool read(const Json& v, Material* out, FieldReader& r, std::string& err);
  static Json write(const Material& v) { return v.empty() ? Json() : Json(v.name); }
  static bool empty(const Material& v) { return v.empty(); }
};

}  // namespace kalkan
