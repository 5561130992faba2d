#pragma once
#include <string>

#include "platform/reflect/Fields.h"
#include "platform/store/ProtectedInt.h"

namespace kalkan {

// Counters held as ProtectedInt are runtime state: scenarios read their plain value,
// scene data never sets them.
template <>
struct FieldTraits<ProtectedInt> {
  static constexpr const char* kind = "an integer (read-only)";
  static bool read(const Json&, ProtectedInt*, FieldReader&, std::string& err) {
    err = "a protected counter cannot be set from data";
    return false;
  }
  static Json write(const ProtectedInt& v) { return v.get(); }
};

}  // namespace kalkan
