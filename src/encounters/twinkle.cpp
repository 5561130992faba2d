/*
 * Drives a torch's light and glow from the size of its flame. onStart walks the active part of the
 * object tree once to pick the renderers and the light, and onUpdate reads the flame's bounds and
 * writes the light's position, its intensity and the material's emission.
 */
#include "encounters/twinkle.h"

#include <functional>
#include <string_view>

#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

namespace {

constexpr std::string_view kFlame = "fx_fire";
constexpr std::string_view kTorchMaterial = "mat_torch_01";
constexpr std::string_view kEmission = "_EmissionColor";

// Renderers of an object and its active descendants, depth first, components in order;
// `visit` returns false to stop.
bool eachRenderer(SceneObject& o, const std::function<bool(Renderer&)>& visit) {
  // An inactive object hides its whole subtree, but returning true lets the walk go on with its
  // siblings.
  if (!o.active()) return true;
  for (Renderer* r : o.components<Renderer>())
    if (!visit(*r)) return false;
  for (SceneObject* c : o.children())
    if (!eachRenderer(*c, visit)) return false;
  return true;
}

}  // namespace

void twinkle::describe(Describer<twinkle>& d) {
  d.state("baseIntensity", &twinkle::baseIntensity)
      .state("torchLight", &twinkle::torchLight)
      .state("fire", &twinkle::fire)
      .state("fireSource", &twinkle::fireSourceRenderer);
}

void twinkle::onStart() {
  eachRenderer(object(), [&](Renderer& r) {
    if (r.object().name() == kFlame) {
      fire = &r;
      return false;
    }
    for (std::size_t i = 0; i < r.materials.size(); ++i)
      if (r.materials[i].name.starts_with(kTorchMaterial)) {
        fireSourceRenderer = &r;
        fireSourceSlot = i;
      }
    return true;
  });
  torchLight = object().findBelow<Light>();
  if (torchLight && fire) baseIntensity = torchLight->intensity;
}

void twinkle::onUpdate() {
  Renderer* flame = fire.get();
  if (!flame) return;
  const Bounds b = flame->bounds();
  const float size = b.size.magnitude();
  if (Light* light = torchLight.get()) {
    SceneObject& l = light->object();
    // The light covers 30 % of the remaining gap per call: a gap of 1 shrinks to 0.7, then 0.49.
    l.setPosition(l.position() * 0.7f + b.center * 0.3f);
    light->intensity = baseIntensity + size;
  }
  Renderer* torch = fireSourceRenderer.get();
  if (torch && fireSourceSlot < torch->materials.size()) {
    // The glow has a floor of 2.3; a flame of size 3 gives 3.3.
    const float m = size / 3.0f + 2.3f;
    torch->materials[fireSourceSlot].setColor(kEmission, {m, m, m, m});
  }
}

}  // namespace kalkan
