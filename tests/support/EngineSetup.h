#pragma once
#include <functional>
#include <memory>

#include "platform/PlatformTypes.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan::test {

// The engine every test and benchmark starts from: every engine type (and any extra
// ones) on empty content, or (start() alone) whatever types and content the caller set.
struct EngineSetup {
  TypeRegistry types;
  std::shared_ptr<Content> content;
  std::unique_ptr<Engine> engine;

  EngineSetup() = default;
  EngineSetup(const std::function<void(TypeRegistry&)>& extraTypes, const EngineOptions& options) {
    registerPlatformTypes(types);
    if (extraTypes) extraTypes(types);
    content = Content::empty(types);
    start(options);
  }
  void start(const EngineOptions& options) { engine = std::make_unique<Engine>(types, content, nullptr, options); }
};

}  // namespace kalkan::test
