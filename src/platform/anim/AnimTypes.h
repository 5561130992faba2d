#pragma once

namespace kalkan {
class TypeRegistry;
// Animation (the clip player) and Animator.
void registerAnimTypes(TypeRegistry& r);
}  // namespace kalkan
