#pragma once
#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/reflect/Fields.h"
#include "platform/reflect/Module.h"
#include "platform/reflect/Types.h"

namespace kalkan {

enum FieldFlags : unsigned { kOptional = 0, kRequired = 1, kSceneName = 2 };

// Binds a component type's names once, next to the class: its settings (read from
// scene data), its runtime state (read-only, for scenarios) and its operations.
template <class T>
class Describer {
 public:
  explicit Describer(TypeInfo& info) : info_(info) {}

  template <class F, class C>
  Describer& field(const char* name, F C::*member, unsigned flags = kOptional) {
    add<F, C>(name, member, true, flags);
    return *this;
  }
  // Runtime state: readable by scenarios, refused in scene data.
  template <class F, class C>
  Describer& state(const char* name, F C::*member) {
    add<F, C>(name, member, false, kOptional);
    return *this;
  }
  template <class F>
  Describer& staticField(const char* name, F* ptr) {
    using Tr = FieldTraits<std::remove_cv_t<F>>;
    StaticFieldInfo s{name, [ptr] { return Tr::write(*ptr); }, {}};
    if constexpr (!std::is_const_v<F>)
      s.set = [ptr](const Json& v, FieldReader& r, std::string& err, bool apply) {
        return Tr::read(v, apply ? ptr : nullptr, r, err);
      };
    info_.statics.push_back(std::move(s));
    return *this;
  }
  // A key of the saved progress the type writes, or a numbered family of them. Declared by
  // the writer only, so that each key has one owner.
  Describer& saves(const SavedKey& key) {
    info_.saved.push_back(SavedKeyInfo::of(key));
    return *this;
  }
  Describer& saves(const SavedFamily& keys) {
    info_.saved.push_back(SavedKeyInfo::of(keys));
    return *this;
  }
  template <std::size_t N>
  Describer& saves(const SavedKey (&keys)[N]) {
    for (const SavedKey& k : keys) saves(k);
    return *this;
  }
  // The operation added last takes a scene name (or one of `words`), checked at load.
  Describer& sceneArgument(std::initializer_list<const char*> words = {}) {
    info_.ops.back().sceneArg = true;
    for (const char* w : words) info_.ops.back().argWords.emplace_back(w);
    return *this;
  }
  template <class C, class R>
  Describer& op(const char* name, R (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); },
                         &typeid(fn), memberMatcher(fn), false, {}});
    return *this;
  }
  template <class C, class R, class A>
  Describer& op(const char* name, R (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    info_.ops.push_back({name, argKindOf<A>(),
                         [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(argAs<A>(a)); }, &typeid(fn),
                         memberMatcher(fn), false, {}});
    return *this;
  }

 private:
  template <class M>
  static std::function<bool(const void*)> memberMatcher(M fn) {
    return [fn](const void* other) { return *static_cast<const M*>(other) == fn; };
  }
  template <class F, class C>
  void add(const char* name, F C::*member, bool writable, unsigned flags) {
    static_assert(std::is_base_of_v<C, T>);
    using Tr = FieldTraits<F>;
    FieldInfo f;
    f.name = name;
    f.kind = Tr::kind;
    f.writable = writable;
    f.required = (flags & kRequired) != 0;
    f.sceneName = (flags & kSceneName) != 0;
    f.read = [member](Component* c, const Json& v, FieldReader& r, std::string& err) {
      return Tr::read(v, c ? &(static_cast<T*>(c)->*member) : nullptr, r, err);
    };
    f.get = [member](const Component& c) { return Tr::write(static_cast<const T&>(c).*member); };
    if constexpr (HasEmpty<F>::value)
      f.isEmpty = [member](const Component& c) { return Tr::empty(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
  }

  TypeInfo& info_;
};

template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::describe(std::declval<Describer<T>&>()))>> : std::true_type {};

class Component;

// Every component type the content may name. Built once at start-up by the
// registration functions of each module.
class TypeRegistry {
 public:
  // Starts with the Component base; defined with the object store (scene/Reflection.cpp).
  TypeRegistry();

  // Registers T (and, through Base, its place in the type tree). T::describe(Describer<T>&)
  // is called when present. Abstract types get no factory.
  template <class T, class Base = Component>
  TypeInfo& add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->base = find(typeid(Base));
    assert(info->base && "register the base type first");
    if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->hasUpdate = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
    info->hasAfterUpdate = !std::is_same_v<decltype(&T::onAfterUpdate), void (Component::*)()>;
    if (info->base) {
      info->hasUpdate = info->hasUpdate || info->base->hasUpdate;
      info->hasAfterUpdate = info->hasAfterUpdate || info->base->hasAfterUpdate;
    }
    if constexpr (HasDescribe<T>::value) {
      Describer<T> d(*info);
      T::describe(d);
    }
    TypeInfo& ref = *info;
    noteSavedKeys(ref.type, ref.name, ref.saved);
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    infos_.push_back(std::move(info));
    return ref;
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  template <class T>
  const TypeInfo* find() const { return find(typeid(T)); }
  const TypeInfo& componentBase() const { return *infos_.front(); }
  std::vector<const TypeInfo*> all() const;

  // State that belongs to no object (statics the game's components share) is put back
  // by these hooks: when an engine is made with this registry, and each time a scene is
  // applied, so no run or scene inherits flags left by another.
  void addResetHook(std::function<void()> hook) { resetHooks_.push_back(std::move(hook)); }
  void runResetHooks() const {
    for (const auto& h : resetHooks_) h();
  }

  // A module of the layer that registers it, made as make(engine) when an engine starts
  // with this registry (in registration order, before any object); it may add frame
  // stages there. engine.module<T>() reaches it. A module registered again keeps its
  // first maker: two makers would leave the first one's frame stages on a dead module.
  template <class T>
  void addModule(std::function<std::shared_ptr<T>(Engine&)> make) {
    for (const auto& m : modules_)
      if (m.id == moduleId<T>()) return;
    modules_.push_back({moduleId<T>(), [make = std::move(make)](Engine& e) -> std::shared_ptr<void> { return make(e); }});
  }
  const std::vector<ModuleMaker>& modules() const { return modules_; }

 private:
  std::vector<ModuleMaker> modules_;
  std::vector<std::function<void()>> resetHooks_;
  std::vector<std::unique_ptr<TypeInfo>> infos_;
  std::map<std::string, const TypeInfo*, std::less<>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace kalkan
