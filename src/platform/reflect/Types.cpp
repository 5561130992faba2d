/*
 * Holds the lookups and conversions that the reflection layer runs on. The TypeInfo searches start
 * at the type itself and follow the base pointers upward, so a derived entry hides a base entry of
 * the same name. The argAs forms turn a stored argument into what an operation takes and fall back
 * to an empty value instead of failing, while readFloats reports bad scene data through err.
 */
#include <algorithm>
#include <limits>

#include <atomic>
#include <cmath>

#include "platform/reflect/Fields.h"
#include "platform/reflect/Module.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
    case ArgKind::Bool: return "true or false";
    case ArgKind::Object: return "an object path";
    case ArgKind::Component: return "a component reference";
  }
  return "?";
}

template <>
int argAs<int>(const Arg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. Infinity and NaN have
  // no int value, so they give 0.
  if (auto* f = std::get_if<float>(&a)) return std::isfinite(*f) ? static_cast<int>(*f) : 0;
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  return 0;
}
template <>
float argAs<float>(const Arg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  return 0.0f;
}
template <>
bool argAs<bool>(const Arg& a) {
  // Only a bool or an int counts here: any int but 0 is true, and a float or a string gives false.
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  return false;
}
template <>
std::string argAs<std::string>(const Arg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  return {};
}
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}
const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}
// The type comparison must come before isMember, which takes the untyped pointer to be of the
// operation's memberType.
const OpInfo* TypeInfo::opOf(const std::type_info& memberType, const void* member) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.memberType && *o.memberType == memberType && o.isMember(member)) return &o;
  return nullptr;
}
const StaticFieldInfo* TypeInfo::staticField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& s : t->statics)
      if (s.name == n) return &s;
  return nullptr;
}
// Compares addresses, not names, and a type counts as being itself.
bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}
// Collects the chain from derived to base, then walks it backwards to put base fields first.
// Unlike field(), it does not hide a base field whose name a derived type repeats; both are
// listed.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& i : infos_) out.push_back(i.get());
  return out;
}

// The atomic counter gives each caller a different number, starting at 0, even when threads call
// at once.
std::size_t nextModuleId() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

const TypeInfo* typeInfoFor(const TypeRegistry& r, std::type_index t) { return r.find(t); }

namespace fielddetail {

bool readFloats(const Json& v, float* out, int n, std::string& err) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) {
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    // The value is checked as a double before it is narrowed: 1e39 is finite as a double but too
    // large for a float, so it is refused.
    if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
        std::fabs(v[i].get<double>()) > std::numeric_limits<float>::max()) {
      err = "expected an array of " + std::to_string(n) + " finite numbers";
      return false;
    }
    // Entries are written as they pass, so a bad third number leaves the first two already stored
    // in out.
    out[i] = v[i].get<float>();
  }
  return true;
}

}  // namespace fielddetail
}  // namespace kalkan
