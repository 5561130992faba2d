#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace kalkan {

template <class T>
class Describer;
class TypeInfo;

struct CameraRay {
  Vec3 origin;
  Vec3 direction;  // unit length
};

// A perspective camera looking along its object's forward axis. Its aspect is the
// screen's.
class Camera : public Component {
 public:
  // Vertical field of view in degrees, kept within (0, 180).
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float deg);
  float aspect() const;
  // The ray from the camera through a screen point in pixels (origin bottom-left).
  CameraRay rayThrough(Vec2 screenPoint) const;

  // The enabled camera on the first active object tagged "MainCamera", or null.
  static Camera* main(Engine& engine);

  void onCreate() override { setFieldOfView(fieldOfView_); }
  static void describe(Describer<Camera>& d);
  static void describeAspect(TypeInfo& info);

 private:
  float fieldOfView_ = 60.0f;
};

}  // namespace kalkan
