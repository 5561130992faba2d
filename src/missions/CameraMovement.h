#pragma once
#include <vector>

#include "platform/reflect/Record.h"

namespace kalkan {

// One move of a cutscene: fly to the marker's position over moveTime while turning to
// its rotation over rotationTime, then hold for stopTime. A turn-only move does not fly,
// and the cutscene ends after it.
struct CameraMovement {
  bool onlyRotationAnim = false;
  Ref<SceneObject> camMoveTransform;
  float moveTime = 0;
  float rotationTime = 0;
  float stopTime = 0;

  static const std::vector<RecordMember<CameraMovement>>& members();
};

template <>
struct FieldTraits<CameraMovement> : RecordTraits<CameraMovement> {
  static constexpr const char* kind =
      "a camera move ({\"camMoveTransform\": path, \"moveTime\", \"rotationTime\", \"stopTime\", \"onlyRotationAnim\"})";
};

}  // namespace kalkan
