/*
 * Applies one scene data value to one field, stopping at the first rule it breaks and leaving the
 * reason in err. The field's own read function does the conversion; the checks around it cover
 * presence, writability, emptiness and scene names.
 */
#include "platform/reflect/SettingReader.h"

namespace kalkan {

namespace {

// Null, "", an empty list, or a list with an empty entry: nothing a required setting can use.
bool isEmptySetting(const Json& v) {
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return true;
  if (!v.is_array()) return false;
  if (v.empty()) return true;
  for (const auto& x : v)
    if (x.is_null() || (x.is_string() && x.get<std::string>().empty())) return true;
  return false;
}

}  // namespace

bool readSetting(const FieldInfo& f, const Json* value, Component* target, FieldReader& reader, std::string& err) {
  if (!value) {
    if (!f.required) return true;
    err = "required setting is missing";
    return false;
  }
  if (!f.writable) {
    err = "is runtime state and cannot be set in scene data";
    return false;
  }
  // Reading comes before the emptiness test, so a wrong type is reported as such. The target may
  // already be changed when a later check fails.
  if (!f.read(target, *value, reader, err)) return false;
  if (f.required && isEmptySetting(*value)) {
    err = "required setting is empty";
    return false;
  }
  if (f.sceneName && value->is_string() && !value->get<std::string>().empty() &&
      !reader.scene(value->get<std::string>(), err))
    return false;
  return true;
}

}  // namespace kalkan
