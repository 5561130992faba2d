#pragma once

namespace kalkan {
class TypeRegistry;
// Mission, Gorev, MissionCamera.
void registerMissionTypes(TypeRegistry& r);
}  // namespace kalkan
