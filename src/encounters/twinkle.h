#pragma once
#include <cstddef>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Light;
class Renderer;

// A flickering torch. At start it finds, among the renderers of its object and its
// children in order, the flame (the first one on an object named "fx_fire") and, on the
// renderers before it, the torch material (the last whose name starts with
// "mat_torch_01"), and the first light. Every frame the light drifts towards the
// flame's centre and burns as bright as the flame is large, and the torch material
// glows with it ("_EmissionColor"). Without a flame nothing is animated.
class twinkle : public Component {
 public:
  static void describe(Describer<twinkle>& d);
  void onStart() override;
  void onUpdate() override;

 private:
  float baseIntensity = 0.0f;
  Ref<Light> torchLight;
  Ref<Renderer> fire;
  // The torch material: a slot of one renderer's own materials.
  Ref<Renderer> fireSourceRenderer;
  std::size_t fireSourceSlot = 0;
};

}  // namespace kalkan
