#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/reflect/Fields.h"

namespace kalkan {

// A plain record in scene data: a JSON object whose keys are the record's members,
// each read by its own field traits. Unknown keys and missing required members are
// errors; absent optional members keep the record's defaults.
template <class R>
struct RecordMember {
  std::string name;
  bool required = false;
  std::function<bool(const Json&, R*, FieldReader&, std::string&)> read;
  std::function<Json(const R&)> write;
};

template <class R, class F>
RecordMember<R> recordMember(const char* name, F R::*m, bool required = false) {
  return {name, required,
          [m](const Json& v, R* out, FieldReader& r, std::string& err) {
            return FieldTraits<F>::read(v, out ? &(out->*m) : nullptr, r, err);
          },
          [m](const R& rec) { return FieldTraits<F>::write(rec.*m); }};
}

// FieldTraits for a record type R with `static const std::vector<RecordMember<R>>& members()`.
template <class R>
struct RecordTraits {
  static bool read(const Json& v, R* out, FieldReader& r, std::string& err) {
    const auto& members = R::members();
    if (!v.is_object()) {
      err = "expected an object";
      return false;
    }
    std::string all;
    auto fail = [&all](const std::string& e) { all += (all.empty() ? "" : "; ") + e; };
    for (auto it = v.begin(); it != v.end(); ++it) {
      bool known = false;
      for (const auto& m : members) known = known || m.name == it.key();
      if (!known) fail("unknown key \"" + it.key() + "\"");
    }
    R tmp{};
    for (const auto& m : members) {
      auto it = v.find(m.name);
      if (it == v.end() || it->is_null()) {
        if (m.required) fail("\"" + m.name + "\" is required");
        continue;
      }
      std::string e;
      if (!m.read(*it, out ? &tmp : nullptr, r, e)) fail("\"" + m.name + "\": " + e);
    }
    if (!all.empty()) {
      err = all;
      return false;
    }
    if (out) *out = std::move(tmp);
    return true;
  }
  static Json write(const R& rec) {
    Json o = Json::object();
    for (const auto& m : R::members()) o[m.name] = m.write(rec);
    return o;
  }
};

}  // namespace kalkan
