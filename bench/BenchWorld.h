#pragma once
#include <functional>

#include "support/EngineSetup.h"

namespace kalkan::bench {

// A quiet engine with every engine type (and any extra ones) on empty content: the tests'
// own set-up, on the engine's default seed.
struct BenchWorld : test::EngineSetup {
  explicit BenchWorld(const std::function<void(TypeRegistry&)>& extraTypes = {})
      : EngineSetup(extraTypes, options()) {}
  static EngineOptions options() {
    EngineOptions o;
    o.echoLog = false;
    return o;
  }
};

}  // namespace kalkan::bench
