/*
 * Implements materials, renderers and lights as described scene types. The describe functions bind
 * the names used in scene data to members, and registerRendererTypes enters the types with
 * Renderer as the base of both mesh kinds.
 */
#include "platform/render/Renderer.h"

#include <cmath>

#include "platform/scene/SceneObject.h"

namespace kalkan {

Color Material::color(std::string_view property) const {
  auto it = colors.find(property);
  return it == colors.end() ? Color{0, 0, 0, 0} : it->second;
}

bool FieldTraits<Material>::read(const Json& v, Material* out, FieldReader& r, std::string& err) {
  if (v.is_null()) {
    if (out) *out = {};
    return true;
  }
  if (!v.is_string() || v.get<std::string>().empty()) {
    err = std::string("expected ") + kind;
    return false;
  }
  // The name is checked even when out is null, so a validating pass finds unknown materials too.
  // The material stored next starts with no colours set.
  if (!r.material(v.get<std::string>(), err)) return false;
  if (out) *out = Material{v.get<std::string>(), {}};
  return true;
}

void Renderer::describe(Describer<Renderer>& d) {
  d.field("materials", &Renderer::materials).field("size", &Renderer::size).field("center", &Renderer::center);
}

void Renderer::setMaterial(const Material& m) {
  if (materials.empty()) materials.push_back(m);
  else materials.front() = m;
}

Bounds Renderer::bounds() const {
  const SceneObject& o = object();
  Vec3 s = o.worldScale();
  // A mirrored object has a negative scale. The centre offset keeps the sign, but the size drops
  // it, so min() stays below max(): size 0.2 at scale -2 gives 0.4.
  return {o.position() + scale(center, s), {std::fabs(size.x * s.x), std::fabs(size.y * s.y), std::fabs(size.z * s.z)}};
}

void Light::describe(Describer<Light>& d) {
  d.field("intensity", &Light::intensity).field("range", &Light::range).field("color", &Light::color);
}

void registerRendererTypes(TypeRegistry& r) {
  r.add<Renderer>("Renderer");
  r.add<MeshRenderer, Renderer>("MeshRenderer");
  r.add<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer");
  r.add<Light>("Light");
}

}  // namespace kalkan
