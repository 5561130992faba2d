#pragma once
#include <cstddef>
#include <functional>
#include <memory>

namespace kalkan {

class Engine;

// Engine modules (physics, input, the navigation world, ...) are kept by the engine in
// one slot per type; the layers above the scene install them. A type's slot number is
// handed out on first use.
std::size_t nextModuleId();
template <class T>
std::size_t moduleId() {
  static const std::size_t id = nextModuleId();
  return id;
}

struct ModuleMaker {
  std::size_t id;
  std::function<std::shared_ptr<void>(Engine&)> make;
};

}  // namespace kalkan
