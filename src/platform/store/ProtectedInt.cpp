#include "platform/store/ProtectedInt.h"

#include <sodium.h>

namespace kalkan {

std::uint32_t ProtectedInt::freshMask() {
  // sodium_init is idempotent and cheap after the first call; it seeds the generator.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  return randombytes_random();
}

}  // namespace kalkan
