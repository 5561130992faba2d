#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/reflect/Registry.h"

namespace kalkan {

// One setting from scene data (`value` null when the data leaves it out) into `target` (null
// while only checking): its type and range, what it names, a required one present and not
// empty, runtime state refused, a scene name checked against the content's list.
bool readSetting(const FieldInfo& f, const Json* value, Component* target, FieldReader& reader, std::string& err);

}  // namespace kalkan
