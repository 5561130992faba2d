/*
 * Turns screen points into world rays, using the vertical field of view and the screen's aspect,
 * and finds the main camera among tagged objects.
 */
#include "platform/ui/Camera.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Screen.h"

namespace kalkan {

void Camera::setFieldOfView(float deg) {
  // NaN and infinity keep the old angle, while 0 becomes 0.01 and 200 becomes 179, so the
  // half-angle tangent in rayThrough stays finite and positive.
  if (std::isfinite(deg)) fieldOfView_ = clampf(deg, 0.01f, 179.0f);
}

float Camera::aspect() const { return engine().module<Screen>().aspect(); }

CameraRay Camera::rayThrough(Vec2 p) const {
  const Screen& s = engine().module<Screen>();
  // Maps pixels to -1..1 across the screen: at width 800, x = 600 gives 2 * 600 / 800 - 1 = 0.5.
  const float nx = safeDiv(2.0f * finiteOr(p.x), static_cast<float>(s.width())) - 1.0f;
  const float ny = safeDiv(2.0f * finiteOr(p.y), static_cast<float>(s.height())) - 1.0f;
  const float t = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
  // One unit ahead, the view reaches t above and below the axis and t * aspect to either side.
  const Vec3 local{nx * t * aspect(), ny * t, 1.0f};
  return {object().position(), object().toWorldDirection(local).normalized()};
}

Camera* Camera::main(Engine& engine) {
  for (SceneObject* o : engine.findWithTag("MainCamera"))
    if (o->active())
      for (Camera* c : o->components<Camera>())
        if (c->enabled()) return c;
  return nullptr;
}

void Camera::describe(Describer<Camera>& d) { d.field("fieldOfView", &Camera::fieldOfView_); }

void Camera::describeAspect(TypeInfo& info) {
  FieldInfo f;
  f.name = "aspect";
  f.kind = FieldTraits<float>::kind;
  f.writable = false;
  f.read = [](Component*, const Json&, FieldReader&, std::string& err) {
    err = "aspect follows the screen and cannot be set";
    return false;
  };
  f.get = [](const Component& c) { return Json(static_cast<const Camera&>(c).aspect()); };
  info.fields.push_back(std::move(f));
}

}  // namespace kalkan
