#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Assets.h"
#include "platform/reflect/SavedKeys.h"
#include "platform/core/Ref.h"

namespace kalkan {

using Json = nlohmann::json;
class SceneObject;
class Component;
class TypeInfo;
class TypeRegistry;

// The one argument an operation may take.
enum class ArgKind { None, Int, Float, String, Bool, Object, Component };
using Arg = std::variant<std::monostate, int, float, std::string, bool, Ref<SceneObject>, Ref<Component>>;
const char* argKindName(ArgKind k);

template <class A>
constexpr ArgKind argKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
  else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, SceneObject*> || std::is_same_v<D, Ref<SceneObject>>) return ArgKind::Object;
  else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Component, std::remove_pointer_t<D>>) return ArgKind::Component;
  else static_assert(sizeof(D) == 0, "unsupported operation argument type");
}

// Converts a stored argument to what the operation takes; numbers convert between
// int and float, anything else that does not match gives the type's empty value. The
// object and component forms are defined with the object store (scene/Reflection.cpp).
template <class A>
std::remove_cvref_t<A> argAs(const Arg& a);

// Resolves references while a scene file is read. The loader runs every field twice:
// once to validate against the file alone (outputs stay null), once to build.
class FieldReader {
 public:
  explicit FieldReader(const TypeRegistry& r) : registry(r) {}
  virtual ~FieldReader() = default;
  virtual bool validating() const = 0;
  virtual bool object(std::string_view path, SceneObject*& out, std::string& err) = 0;
  // "path#Type" or a plain path (first component of the wanted type on that object).
  virtual bool component(std::string_view ref, const TypeInfo& want, Component*& out, const TypeInfo*& actual,
                         std::string& err) = 0;
  virtual bool templ(std::string_view name, Template& out, std::string& err) = 0;
  virtual bool picture(std::string_view name, std::string& err) = 0;
  virtual bool clip(std::string_view name, std::string& err) = 0;
  virtual bool material(std::string_view name, std::string& err) = 0;
  // A scene name a setting or an argument will load; checked against the content's list.
  virtual bool scene(std::string_view, std::string&) { return true; }
  const TypeRegistry& registry;
};

struct FieldInfo {
  std::string name;
  std::string kind;       // what the scene data must hold, for messages
  bool writable = true;   // settings are; runtime state is read-only
  bool required = false;  // an empty reference is reported at load
  bool sceneName = false; // names a scene of the content's list
  // target is null while validating.
  std::function<bool(Component* target, const Json& value, FieldReader& r, std::string& err)> read;
  std::function<Json(const Component&)> get;
  std::function<bool(const Component&)> isEmpty;
};

struct StaticFieldInfo {
  std::string name;
  std::function<Json()> get;
  // Null for a constant. `apply` false only checks the value.
  std::function<bool(const Json& value, FieldReader& r, std::string& err, bool apply)> set;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Arg&)> call;
  // The member function bound, so C++ callers can name an operation by it.
  const std::type_info* memberType = nullptr;
  std::function<bool(const void* member)> isMember;  // given a pointer to a memberType
  // The text argument names a scene of the content's list, or is one of `argWords`.
  bool sceneArg = false;
  std::vector<std::string> argWords;
};

class TypeInfo {
 public:
  std::string name;
  std::type_index type{typeid(void)};
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract bases
  bool hasUpdate = false;
  bool hasAfterUpdate = false;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
  // The operation bound to this member function (of this type or a base), if any.
  template <class M>
  const OpInfo* opOf(M member) const {
    return opOf(typeid(M), &member);
  }
  const OpInfo* opOf(const std::type_info& memberType, const void* member) const;
  const StaticFieldInfo* staticField(std::string_view n) const;
  bool isA(const TypeInfo& other) const;
  // Fields of this type and its bases, base first.
  std::vector<const FieldInfo*> allFields() const;
  // The same walk without a list, for the builder's path through every copy.
  template <class F>
  void eachField(F&& f) const {
    if (base) base->eachField(f);
    for (const auto& x : fields) f(x);
  }

  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<StaticFieldInfo> statics;
  // The keys of the saved progress this type writes (its own, not its bases').
  std::vector<SavedKeyInfo> saved;
};

}  // namespace kalkan
