#pragma once
#include <string>
#include <string_view>

namespace kalkan {

// The named object layers (scene files name them; physics masks test them). Index order is fixed: saved in no file, but layer masks
// built from it must stay stable within a run.
inline constexpr const char* kLayerNames[] = {"Default", "TransparentFX", "Ignore Raycast", "Water",
                                              "UI",      "Triggers",      "Player",         "Enemy",
                                              "Walls"};
inline constexpr int kLayerCount = static_cast<int>(sizeof(kLayerNames) / sizeof(kLayerNames[0]));

inline int layerIndex(std::string_view name) {
  for (int i = 0; i < kLayerCount; ++i)
    if (name == kLayerNames[i]) return i;
  return -1;
}
inline const char* layerName(int index) { return index >= 0 && index < kLayerCount ? kLayerNames[index] : ""; }
inline std::string layerNameList() {
  std::string s;
  for (int i = 0; i < kLayerCount; ++i) s += (i ? ", " : "") + std::string(kLayerNames[i]);
  return s;
}
// A mask of every layer.
inline constexpr unsigned kAllLayers = ~0u;
inline constexpr unsigned layerBit(int index) { return index >= 0 && index < 32 ? (1u << index) : 0u; }

}  // namespace kalkan
