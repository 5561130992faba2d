#pragma once
#include <vector>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center;
  Vec3 size;
  Vec3 min() const { return center - size * 0.5f; }
  Vec3 max() const { return center + size * 0.5f; }
};

// Draws a mesh with its materials. Headless runs draw nothing, but what a renderer shows
// (enabled, materials, where its box is) is real state that game code reads and sets.
//   {"type": "MeshRenderer", "materials": ["mat_torch_01"], "size": [0.2, 0.4, 0.2], "center": [0, 1, 0]}
// The bounds are the box of `size` around `center` in the object's space, scaled by the
// object's scale in the world and placed at its world position (axis-aligned, rotation ignored).
class Renderer : public Component {
 public:
  std::vector<Material> materials;
  Vec3 size = Vec3::one();
  Vec3 center;

  static void describe(Describer<Renderer>& d);

  // The first material; setting it replaces the first slot (adding one to an empty list).
  const Material* material() const { return materials.empty() ? nullptr : &materials.front(); }
  Material* material() { return materials.empty() ? nullptr : &materials.front(); }
  void setMaterial(const Material& m);
  Bounds bounds() const;
  // Drawn: enabled, on an active object, with something to draw it with.
  bool visible() const { return running(); }
};

class MeshRenderer : public Renderer {};
// The renderer of a skinned character mesh (costumes, helmets).
class SkinnedMeshRenderer : public Renderer {};

// A point light.
class Light : public Component {
 public:
  float intensity = 1.0f;
  float range = 10.0f;
  Color color{1, 1, 1, 1};

  static void describe(Describer<Light>& d);
};

void registerRendererTypes(TypeRegistry& r);

}  // namespace kalkan
