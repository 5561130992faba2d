#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// One third-person camera state: how strongly the pointer turns the camera.
struct CameraState {
  std::string name;
  float xMouseSensitivity = 3.0f;  // horizontal, degrees per pixel of drag / 10
  float yMouseSensitivity = 3.0f;  // vertical
  float distance = 3.0f;           // behind the target
  float height = 1.6f;             // above the target's feet
};

// Scene data: {"name": "Default", "xMouseSensitivity": 3, "yMouseSensitivity": 3,
// "distance": 3, "height": 1.6}; every key optional.
template <>
struct FieldTraits<CameraState> {
  static constexpr const char* kind = "a camera state object";
  static bool read(const Json& v, CameraState* out, FieldReader& r, std::string& err);
  static Json write(const CameraState& v);
};

// The kit's list of camera states, in a fixed order the camera relies on:
//   0 Default (on foot)   1 Strafe       2 Aiming (bow on foot)   3 Swimming
//   4 Horse               5 HorseAiming  6 Zoom
// A list given shorter in the scene data is filled up with these defaults, so it
// always holds at least seven states.
class CameraStateList : public Component {
 public:
  enum Index { Default = 0, Strafe = 1, Aiming = 2, Swimming = 3, Horse = 4, HorseAiming = 5, Zoom = 6, kMinStates = 7 };

  static void describe(Describer<CameraStateList>& d);
  static std::vector<CameraState> defaults();

  CameraStateList() : states(defaults()) {}
  void onCreate() override;

  CameraState* state(int index) { return at(states, index); }
  const CameraState* state(int index) const { return at(states, index); }
  std::size_t size() const { return states.size(); }

  std::vector<CameraState> states;
};

}  // namespace kalkan
