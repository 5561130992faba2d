#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace kalkan {

class Engine;
class SceneObject;
struct ObjectSpec;

// Makes the objects of a validated scene or template copy (the scene-file reader's
// ObjectSpec trees) and resolves their references among the objects just made. Every
// object exists, fields set, before any onCreate/onActivate; then those hooks run in file
// order, and starts wait for the next start phase.
class SceneBuilder {
 public:
  // Where a template copy's root stands (world space), for spawn.
  struct Placement {
    Vec3 position;
    Quat rotation;
  };
  static SceneObject* build(Engine& engine, const std::vector<const ObjectSpec*>& specs, SceneObject* parent,
                            const std::string& file, std::vector<SceneObject*>* builtRoots = nullptr,
                            const Placement* place = nullptr);
};

}  // namespace kalkan
