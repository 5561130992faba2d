// What reflection leaves to the object store: the Component base every registry starts from,
// arguments and event calls that name objects and components, and the names they are shown by.
#include <algorithm>

#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/ObjectRef.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/SceneObject.h"

namespace kalkan {

// Seeds the registry with Component, found by name and by C++ type. The maps hold raw pointers;
// moving the unique_ptr into infos_ does not move the TypeInfo itself, so they stay valid.
TypeRegistry::TypeRegistry() {
  auto info = std::make_unique<TypeInfo>();
  info->name = "Component";
  info->type = typeid(Component);
  byName_[info->name] = info.get();
  byType_[info->type] = info.get();
  infos_.push_back(std::move(info));
}
// A component argument stands for the object it sits on. An argument of another kind, or a
// reference that no longer resolves, gives null.
template <>
SceneObject* argAs<SceneObject*>(const Arg& a) {
  if (auto* o = std::get_if<Ref<SceneObject>>(&a)) return o->tryGet();
  if (auto* c = std::get_if<Ref<Component>>(&a)) return c->tryGet() ? &c->tryGet()->object() : nullptr;
  return nullptr;
}
template <>
Ref<SceneObject> argAs<Ref<SceneObject>>(const Arg& a) {
  return Ref<SceneObject>(argAs<SceneObject*>(a));
}
// No conversion the other way: an object argument gives null rather than one of its components.
template <>
Component* argAs<Component*>(const Arg& a) {
  if (auto* c = std::get_if<Ref<Component>>(&a)) return c->tryGet();
  return nullptr;
}

// An argument stored with the call wins over the one the event passes. With an op the call goes to
// the component; without one it switches the object on or off. A target that no longer resolves
// makes the call do nothing.
void PersistentCall::call(const Arg& dynamicArg) const {
  const Arg& a = hasArg ? arg : dynamicArg;
  if (op) {
    if (Component* c = target.tryGet()) op->call(*c, a);
  } else if (SceneObject* o = objectTarget.tryGet()) {
    o->setActive(argAs<bool>(a));
  }
}

namespace fielddetail {

Json refName(const SceneObject* o) { return o ? Json(o->path()) : Json(); }
// Uses the same path#Type form that event labels have before their operation.
Json refName(const Component* c) {
  return c ? Json(c->object().path() + "#" + c->typeInfo().name) : Json();
}

namespace {
// Reads v as the kind the operation declares. The number, object and component readers write their
// own error text; a value of the wrong Json type for String, Bool or Component breaks out to the
// shared message at the end.
bool argFromJson(const Json& v, ArgKind kind, Arg& out, FieldReader& r, std::string& err) {
  switch (kind) {
    case ArgKind::None:
      err = "the operation takes no argument";
      return false;
    case ArgKind::Int: {
      int i = 0;
      if (!FieldTraits<int>::read(v, &i, r, err)) return false;
      out = i;
      return true;
    }
    case ArgKind::Float: {
      float f = 0;
      if (!FieldTraits<float>::read(v, &f, r, err)) return false;
      out = f;
      return true;
    }
    case ArgKind::String:
      if (!v.is_string()) break;
      out = v.get<std::string>();
      return true;
    case ArgKind::Bool:
      if (!v.is_boolean()) break;
      out = v.get<bool>();
      return true;
    case ArgKind::Object: {
      Ref<SceneObject> o;
      if (!FieldTraits<Ref<SceneObject>>::read(v, &o, r, err)) return false;
      out = o;
      return true;
    }
    case ArgKind::Component: {
      if (!v.is_string()) break;
      Component* c = nullptr;
      const TypeInfo* actual = nullptr;
      if (!r.component(v.get<std::string>(), r.registry.componentBase(), c, actual, err)) return false;
      out = Ref<Component>(c);
      return true;
    }
  }
  err = std::string("argument: expected ") + argKindName(kind);
  return false;
}
// Int and Float may stand in for each other; other kinds must match exactly.
bool kindsFit(ArgKind op, ArgKind given) {
  if (op == given) return true;
  return (op == ArgKind::Int || op == ArgKind::Float) && (given == ArgKind::Int || given == ArgKind::Float);
}
}  // namespace

// Reads an array of calls and gathers the errors of the bad entries into one message instead of
// stopping at the first. Null means no calls and succeeds. Good entries are appended to `out` as
// they are read, even if another entry makes the result false; a null `out` only checks the data.
bool readEventCalls(const Json& v, std::vector<PersistentCall>* out, ArgKind dynamicKind, FieldReader& r,
                    std::string& err) {
  if (v.is_null()) return true;
  if (!v.is_array()) {
    err = "expected an array of calls ({\"call\": \"path#Type.Op\"})";
    return false;
  }
  std::string all;
  auto fail = [&](std::size_t i, const std::string& e) {
    if (!all.empty()) all += "; ";
    all += "call " + std::to_string(i) + ": " + e;
  };
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Json& c = v[i];
    if (!c.is_object() || !c.contains("call") || !c["call"].is_string()) {
      fail(i, "expected {\"call\": \"path#Type.Op\", \"arg\": ...}");
      continue;
    }
    // The flag lets the loop report each unknown key before the call is skipped; a `continue`
    // inside the loop would only move on to the next key.
    bool badKey = false;
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "call" && it.key() != "arg") {
        fail(i, "unknown key \"" + it.key() + "\"");
        badKey = true;
      }
    if (badKey) continue;
    std::string label = c["call"].get<std::string>();
    PersistentCall pc;
    pc.label = label;
    std::string e;
    const ObjectRef ref = parseRef(label);
    ArgKind opKind;
    if (ref.hasType) {
      if (!ref.hasMember) {
        fail(i, "\"" + label + "\": expected path#Type.Operation");
        continue;
      }
      const std::string_view opName = ref.member;
      Component* comp = nullptr;
      const TypeInfo* actual = nullptr;
      if (!r.component(ref.component, r.registry.componentBase(), comp, actual, e)) {
        fail(i, e);
        continue;
      }
      // When validating, the type is the one the reader reports in `actual`, so no live component
      // is needed; in a build it comes from the component that was found.
      const TypeInfo* type = r.validating() ? actual : (comp ? &comp->typeInfo() : nullptr);
      const OpInfo* op = type ? type->op(opName) : nullptr;
      if (!op) {
        fail(i, "unknown operation \"" + std::string(opName) + "\" of " + (type ? type->name : std::string("?")));
        continue;
      }
      pc.op = op;
      pc.target = Ref<Component>(comp);
      opKind = op->arg;
    } else {
      // The last dot splits the label, so earlier dots stay in the path: "A.B.SetActive" names the
      // object "A.B".
      auto dot = label.rfind('.');
      if (dot == std::string::npos || label.substr(dot + 1) != "SetActive") {
        fail(i, "\"" + label + "\": expected path#Type.Operation or path.SetActive");
        continue;
      }
      SceneObject* o = nullptr;
      if (!r.object(label.substr(0, dot), o, e)) {
        fail(i, e);
        continue;
      }
      pc.objectTarget = Ref<SceneObject>(o);
      opKind = ArgKind::Bool;
    }
    if (c.contains("arg")) {
      if (!argFromJson(c["arg"], opKind, pc.arg, r, e)) {
        fail(i, e);
        continue;
      }
      // The text must be one of the operation's own words or a scene the reader accepts. std::get
      // throws on another kind, so an operation with sceneArg has to take a String.
      if (pc.op && pc.op->sceneArg) {
        const auto& words = pc.op->argWords;
        const std::string& name = std::get<std::string>(pc.arg);
        if (std::find(words.begin(), words.end(), name) == words.end() && !r.scene(name, e)) {
          fail(i, e);
          continue;
        }
      }
      pc.hasArg = true;
    } else if (opKind != ArgKind::None && !kindsFit(opKind, dynamicKind)) {
      // Without a stored argument the operation receives what the event passes, so the kinds must
      // fit: an Int event can drive a Float operation, but a String operation needs its own "arg".
      fail(i, "\"" + label + "\" takes " + argKindName(opKind) + ": give it an \"arg\"");
      continue;
    }
    if (out) out->push_back(std::move(pc));
  }
  if (!all.empty()) {
    err = all;
    return false;
  }
  return true;
}

}  // namespace fielddetail
}  // namespace kalkan
