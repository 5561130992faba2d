#pragma once
#include <functional>
#include <memory>

#include "platform/PlatformTypes.h"
#include "platform/scene/Content.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Registry.h"

namespace kalkan::bench {

// A quiet engine with every engine type (and any extra ones) on empty content: the set-up
// every benchmark starts from.
struct BenchWorld {
  TypeRegistry types;
  std::shared_ptr<Content> content;
  std::unique_ptr<Engine> engine;

  explicit BenchWorld(const std::function<void(TypeRegistry&)>& extraTypes = {}) {
    registerPlatformTypes(types);
    if (extraTypes) extraTypes(types);
    content = Content::empty(types);
    EngineOptions o;
    o.echoLog = false;
    engine = std::make_unique<Engine>(types, content, nullptr, o);
  }
};

}  // namespace kalkan::bench
