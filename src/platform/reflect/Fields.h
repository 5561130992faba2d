/*
 * Converts component fields between JSON scene data and C++ values, with one FieldTraits
 * specialization per field type, picked at compile time. Simple types are checked here, while
 * pictures, clips, templates, objects and components are looked up through the FieldReader passed
 * along. Vectors and enumerations delegate to the traits of their element or of int, so nested
 * types need no code of their own. A read assigns to its target only after its checks have passed,
 * so a refused value leaves the field as it was and puts the reason in err. Describer and
 * RecordMember call these traits through the field's type, and HasEmpty tells Describer whether a
 * type can be asked if it is unset.
 */
#pragma once
#include <climits>
#include <limits>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/reflect/Event.h"
#include "platform/reflect/Types.h"

namespace kalkan {

// How a field type is read from scene data and shown to scenarios. Each `read` gets a
// null `out` while the loader only validates.
template <class T, class = void>
struct FieldTraits;

namespace fielddetail {
// dynamicKind is the kind of argument the event itself passes when invoked, ArgKind::None for an
// event without one.
bool readEventCalls(const Json& v, std::vector<PersistentCall>* out, ArgKind dynamicKind, FieldReader& r,
                    std::string& err);
// Two overloads, so callers cast the pointer to the exact base type to choose between the object
// and the component form.
Json refName(const SceneObject* o);
Json refName(const Component* c);
bool readFloats(const Json& v, float* out, int n, std::string& err);
}  // namespace fielddetail

// Accepts a float with no fraction as well as an integer: 3.0 reads as 3, while 3.5 is refused.
template <>
struct FieldTraits<int> {
  static constexpr const char* kind = "an integer";
  static bool read(const Json& v, int* out, FieldReader&, std::string& err) {
    if (v.is_number_integer() || (v.is_number_float() && std::isfinite(v.get<double>()) &&
                                  v.get<double>() == std::floor(v.get<double>()))) {
      // A double holds each 32-bit int exactly, so the limits compare without rounding: 2147483647
      // passes and 2147483648 does not. The check has to come before the cast, because casting an
      // out-of-range double to int is undefined.
      double d = v.get<double>();
      if (d < INT_MIN || d > INT_MAX) { err = "integer out of range"; return false; }
      if (out) *out = static_cast<int>(d);
      return true;
    }
    err = std::string("expected ") + kind;
    return false;
  }
  static Json write(const int& v) { return v; }
};

template <>
struct FieldTraits<float> {
  static constexpr const char* kind = "a number";
  static bool read(const Json& v, float* out, FieldReader&, std::string& err) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) { err = "expected a finite number"; return false; }
    // Compared as a double before narrowing: 1e39 is a finite double but lies beyond the float
    // range of about 3.4e38.
    if (std::fabs(v.get<double>()) > std::numeric_limits<float>::max()) { err = "number out of range"; return false; }
    if (out) *out = v.get<float>();
    return true;
  }
  static Json write(const float& v) { return v; }
};

template <>
struct FieldTraits<bool> {
  static constexpr const char* kind = "true or false";
  static bool read(const Json& v, bool* out, FieldReader&, std::string& err) {
    // Only JSON true and false pass; 0, 1 and "true" are refused.
    if (!v.is_boolean()) { err = std::string("expected ") + kind; return false; }
    if (out) *out = v.get<bool>();
    return true;
  }
  static Json write(const bool& v) { return v; }
};

template <>
struct FieldTraits<std::string> {
  static constexpr const char* kind = "a string";
  static bool read(const Json& v, std::string* out, FieldReader&, std::string& err) {
    if (!v.is_string()) { err = std::string("expected ") + kind; return false; }
    if (out) *out = v.get<std::string>();
    return true;
  }
  static Json write(const std::string& v) { return v; }
};

template <>
struct FieldTraits<Vec3> {
  static constexpr const char* kind = "an array of 3 numbers";
  static bool read(const Json& v, Vec3* out, FieldReader&, std::string& err) {
    // Read into a local array first, so a bad element cannot leave the vector half changed.
    float f[3];
    if (!fielddetail::readFloats(v, f, 3, err)) return false;
    if (out) *out = {f[0], f[1], f[2]};
    return true;
  }
  static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldTraits<Vec2> {
  static constexpr const char* kind = "an array of 2 numbers";
  static bool read(const Json& v, Vec2* out, FieldReader&, std::string& err) {
    float f[2];
    if (!fielddetail::readFloats(v, f, 2, err)) return false;
    if (out) *out = {f[0], f[1]};
    return true;
  }
  static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldTraits<Color> {
  static constexpr const char* kind = "an array of 4 numbers (r, g, b, a)";
  static bool read(const Json& v, Color* out, FieldReader&, std::string& err) {
    float f[4];
    if (!fielddetail::readFloats(v, f, 4, err)) return false;
    if (out) *out = {f[0], f[1], f[2], f[3]};
    return true;
  }
  static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldTraits<Picture> {
  static constexpr const char* kind = "a picture name";
  static bool read(const Json& v, Picture* out, FieldReader& r, std::string& err) {
    // Null clears the field. An empty string is not treated as null here: it goes to the reader as
    // a name like any other.
    if (v.is_null()) { if (out) *out = {}; return true; }
    if (!v.is_string()) { err = std::string("expected ") + kind; return false; }
    // The reader is asked even when out is null, so a validating pass also reports names it
    // refuses.
    if (!r.picture(v.get<std::string>(), err)) return false;
    if (out) out->name = v.get<std::string>();
    return true;
  }
  static Json write(const Picture& v) { return v.empty() ? Json() : Json(v.name); }
  static bool empty(const Picture& v) { return v.empty(); }
};

template <>
struct FieldTraits<AudioClip> {
  static constexpr const char* kind = "an audio clip name";
  static bool read(const Json& v, AudioClip* out, FieldReader& r, std::string& err) {
    if (v.is_null()) { if (out) *out = {}; return true; }
    if (!v.is_string()) { err = std::string("expected ") + kind; return false; }
    if (!r.clip(v.get<std::string>(), err)) return false;
    if (out) out->name = v.get<std::string>();
    return true;
  }
  static Json write(const AudioClip& v) { return v.empty() ? Json() : Json(v.name); }
  static bool empty(const AudioClip& v) { return v.empty(); }
};

template <>
struct FieldTraits<Template> {
  static constexpr const char* kind = "a template reference (\"@Name\")";
  static bool read(const Json& v, Template* out, FieldReader& r, std::string& err) {
    if (v.is_null()) { if (out) *out = {}; return true; }
    // The size test comes first, so the first character is looked at only when there is one; a
    // lone "@" is refused too.
    if (!v.is_string() || v.get<std::string>().size() < 2 || v.get<std::string>()[0] != '@') {
      err = std::string("expected ") + kind;
      return false;
    }
    Template t;
    // "@Door" is looked up as "Door". The view points into the string held by v, so it is valid
    // only as long as v is; write puts the "@" back.
    if (!r.templ(std::string_view(v.get_ref<const std::string&>()).substr(1), t, err)) return false;
    if (out) *out = std::move(t);
    return true;
  }
  static Json write(const Template& v) { return v.empty() ? Json() : Json("@" + v.name); }
  static bool empty(const Template& v) { return v.empty(); }
};

// A template only so that it is compiled where scene objects are known (reflection sits below them).
template <class O>
struct FieldTraits<Ref<O>, std::enable_if_t<std::is_same_v<O, SceneObject>>> {
  static constexpr const char* kind = "an object path";
  static bool read(const Json& v, Ref<O>* out, FieldReader& r, std::string& err) {
    // Null and "" both mean no reference and succeed without a lookup.
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) { if (out) out->reset(); return true; }
    if (!v.is_string()) { err = std::string("expected ") + kind; return false; }
    O* o = nullptr;
    if (!r.object(v.get<std::string>(), o, err)) return false;
    if (out) *out = o;
    return true;
  }
  static Json write(const Ref<O>& v) { return fielddetail::refName(static_cast<const SceneObject*>(v.tryGet())); }
  static bool empty(const Ref<O>& v) { return v.empty(); }
};

// A free function because TypeRegistry is defined in a header that includes this one, so its
// members cannot be called here. The caller below treats a null result as an unregistered type.
const TypeInfo* typeInfoFor(const TypeRegistry& r, std::type_index t);

// The conjunction stops at its first false condition, so is_base_of, which needs a complete class,
// is not evaluated for SceneObject.
template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::conjunction_v<std::negation<std::is_same<C, SceneObject>>,
                                                                 std::is_base_of<Component, C>>>> {
  static constexpr const char* kind = "a component reference (\"path#Type\")";
  static bool read(const Json& v, Ref<C>* out, FieldReader& r, std::string& err) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) { if (out) out->reset(); return true; }
    if (!v.is_string()) { err = std::string("expected ") + kind; return false; }
    // The wanted type comes from the field's declaration, not from the text, and is handed to the
    // reader along with the "path#Type" string.
    const TypeInfo* want = typeInfoFor(r.registry, typeid(C));
    if (!want) { err = "component type not registered"; return false; }
    Component* c = nullptr;
    const TypeInfo* actual = nullptr;
    if (!r.component(v.get<std::string>(), *want, c, actual, err)) return false;
    // The reader yields a plain Component pointer; dynamic_cast gives null rather than a wrongly
    // typed pointer if it is not a C.
    if (out) *out = Ref<C>(dynamic_cast<C*>(c));
    return true;
  }
  static Json write(const Ref<C>& v) { return fielddetail::refName(static_cast<const Component*>(v.tryGet())); }
  static bool empty(const Ref<C>& v) { return v.empty(); }
};

// Goes through the int traits, so it shares their range check and messages; the number is not
// compared with the enumerators.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* kind = "an integer (enumeration)";
  static bool read(const Json& v, E* out, FieldReader& r, std::string& err) {
    int i = 0;
    if (!FieldTraits<int>::read(v, &i, r, err)) return false;
    if (out) *out = static_cast<E>(i);
    return true;
  }
  static Json write(const E& v) { return static_cast<int>(v); }
};

// Reads on past a bad element so that one pass reports them all: [1, "x", 2.5] for integers gives
// "[1] expected an integer; [2] expected an integer". The indexes count from 0.
template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr const char* kind = "an array";
  static bool read(const Json& v, std::vector<T>* out, FieldReader& r, std::string& err) {
    if (!v.is_array()) { err = std::string("expected an array of ") + FieldTraits<T>::kind; return false; }
    std::vector<T> tmp;
    tmp.reserve(v.size());
    bool ok = true;
    std::string all;
    for (std::size_t i = 0; i < v.size(); ++i) {
      T item{};
      std::string e;
      if (!FieldTraits<T>::read(v[i], out ? &item : nullptr, r, e)) {
        ok = false;
        if (!all.empty()) all += "; ";
        all += "[" + std::to_string(i) + "] " + e;
      }
      // A failed element is added as well, which does no harm because tmp is dropped when ok is
      // false.
      if (out) tmp.push_back(std::move(item));
    }
    if (!ok) { err = all; return false; }
    // Replaces the old contents as a whole; nothing is appended to them.
    if (out) *out = std::move(tmp);
    return true;
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(FieldTraits<T>::write(x));
    return a;
  }
  static bool empty(const std::vector<T>& v) { return v.empty(); }
};

template <class... A>
struct FieldTraits<EventOf<A...>> {
  static constexpr const char* kind = "an array of calls ({\"call\": \"path#Type.Op\", \"arg\": ...})";
  // The branch must be if constexpr: with an empty pack, argKindOf would have no type to work on.
  static constexpr ArgKind dynamicKind() {
    if constexpr (sizeof...(A) == 0) return ArgKind::None;
    else return argKindOf<A...>();
  }
  static bool read(const Json& v, EventOf<A...>* out, FieldReader& r, std::string& err) {
    std::vector<PersistentCall> calls;
    if (!fielddetail::readEventCalls(v, out ? &calls : nullptr, dynamicKind(), r, err)) return false;
    // Replaces only the calls bound in data; listeners added in code stay.
    if (out) out->calls() = std::move(calls);
    return true;
  }
  static Json write(const EventOf<A...>& v) {
    Json a = Json::array();
    // Only the label is written, so a call's fixed argument does not show in the output.
    for (const auto& c : v.calls()) a.push_back(c.label);
    return a;
  }
};

// False by default; the specialization below takes over when FieldTraits<T>::empty can be called
// on a const T. Vectors and references have it, whereas numbers, strings and events do not, and
// Describer leaves isEmpty unset for those.
template <class T, class = void>
struct HasEmpty : std::false_type {};
template <class T>
struct HasEmpty<T, std::void_t<decltype(FieldTraits<T>::empty(std::declval<const T&>()))>> : std::true_type {};

}  // namespace kalkan
