#include "progression/Silah.h"

namespace kalkan {

bool Silah::Mount = false;
bool Silah::Swimmming = false;

}  // namespace kalkan
