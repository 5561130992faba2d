/*
 * Converts camera states to and from scene data and fills up short lists. FieldTraits handles one
 * state at a time, while CameraStateList::onCreate completes the list once its settings are in
 * place.
 */
#include "platform/kit/CameraStateList.h"

#include <cmath>

namespace kalkan {

bool FieldTraits<CameraState>::read(const Json& v, CameraState* out, FieldReader& r, std::string& err) {
  if (!v.is_object()) {
    err = std::string("expected ") + kind;
    return false;
  }
  // Values gather in a local state, so a failed read leaves *out untouched and keys not given keep
  // the struct's defaults. A null out only checks the data.
  CameraState s;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    float* f = k == "xMouseSensitivity"   ? &s.xMouseSensitivity
               : k == "yMouseSensitivity" ? &s.yMouseSensitivity
               : k == "distance"          ? &s.distance
               : k == "height"            ? &s.height
                                          : nullptr;
    if (f) {
      if (!FieldTraits<float>::read(it.value(), f, r, err)) {
        err = k + ": " + err;
        return false;
      }
    } else if (k == "name") {
      if (!FieldTraits<std::string>::read(it.value(), &s.name, r, err)) return false;
    } else {
      err = "unknown camera state key \"" + k + "\"";
      return false;
    }
  }
  if (out) *out = std::move(s);
  return true;
}

Json FieldTraits<CameraState>::write(const CameraState& v) {
  return Json{{"name", v.name},
              {"xMouseSensitivity", v.xMouseSensitivity},
              {"yMouseSensitivity", v.yMouseSensitivity},
              {"distance", v.distance},
              {"height", v.height}};
}

// The order must match enum Index, since states are fetched by position and not by name.
std::vector<CameraState> CameraStateList::defaults() {
  return {{"Default", 3, 3, 3.0f, 1.6f},   {"Strafe", 3, 3, 2.5f, 1.6f},      {"Aiming", 0.5f, 0.5f, 1.5f, 1.7f},
          {"Swimming", 3, 3, 3.5f, 1.0f},  {"Horse", 3, 3, 4.5f, 2.6f},       {"HorseAiming", 0.5f, 0.5f, 2.5f, 2.8f},
          {"Zoom", 0.5f, 0.5f, 1.0f, 1.7f}};
}

void CameraStateList::describe(Describer<CameraStateList>& d) { d.field("states", &CameraStateList::states); }

void CameraStateList::onCreate() {
  auto def = defaults();
  // Given two states, it keeps both and adds entries 2 to 6, Aiming to Zoom; seven or more stay as
  // they are.
  for (std::size_t i = states.size(); i < def.size(); ++i) states.push_back(def[i]);
}

}  // namespace kalkan
