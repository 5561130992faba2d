#pragma once

namespace kalkan {

// The services the game reaches beyond the engine (filled in by the services module).
class Services {
 public:
};

}  // namespace kalkan
