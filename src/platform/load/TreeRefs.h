#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/reflect/ObjectRef.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneFile.h"
#include "platform/reflect/SettingReader.h"
#include "platform/scene/TreeWalk.h"

namespace kalkan {

// "path" and "path#Type" among the objects of one tree, answered alike for the object trees a
// file describes (while it is validated) and the objects built from them (while they are built),
// so both find the same thing and say the same when there is nothing to find.
template <class Node>
class TreeRefs {
 public:
  explicit TreeRefs(const TypeRegistry& types) : types_(types) {}
  void addTree(const Node& root) { index_.addTree(root); }

  const Node* object(std::string_view path, std::string& err) const {
    const Node* o = index_.find(path);
    if (!o) err = "no object at path \"" + std::string(path) + "\"";
    return o;
  }
  // The object holding the first component that is a `want` (and of the type the reference
  // names, if it names one); `index` is that component's place on it.
  const Node* component(std::string_view ref, const TypeInfo& want, std::size_t& index, std::string& err) const {
    const ObjectRef r = parseRef(ref);
    const TypeInfo* named = nullptr;
    if (r.hasType && !(named = types_.find(r.type))) {
      err = "unknown component type \"" + std::string(r.type) + "\"";
      return nullptr;
    }
    const Node* o = object(r.path, err);
    if (!o) return nullptr;
    const auto& list = componentsOf(*o);
    for (index = 0; index < list.size(); ++index) {
      const TypeInfo& t = typeOf(list[index]);
      if (t.isA(want) && (!named || t.isA(*named))) return o;
    }
    err = "object \"" + std::string(r.path) + "\" has no " + (named ? named->name : want.name) + " component";
    return nullptr;
  }

 private:
  static const TypeInfo& typeOf(const ComponentSpec& c) { return *c.type; }
  template <class C>
  static const TypeInfo& typeOf(const std::unique_ptr<C>& c) { return c->typeInfo(); }
  static decltype(auto) componentsOf(const Node& n) {
    if constexpr (requires { n.components(); }) return n.components();
    else return (n.components);
  }
  const TypeRegistry& types_;
  PathIndex<Node> index_;
};

// Every setting of one component, each problem reported with the file, the object's path, the
// component and the field. Validation and the build both read through here, so a bad field
// gets the same words from `kalkan content validate` as from a load. `objectPath()` is only
// asked for when there is a problem (the build does not spell paths out for every copy).
template <class ObjectPath>
bool readSettings(const ComponentSpec& spec, Component* target, FieldReader& reader, const std::string& file,
                  const ObjectPath& objectPath, LoadReport& report) {
  bool ok = true;
  spec.type->eachField([&](const FieldInfo& f) {
    const auto v = spec.data.find(f.name);
    std::string err;
    if (readSetting(f, v == spec.data.end() ? nullptr : &*v, target, reader, err)) return;
    report.problems.push_back({file, std::string(objectPath()), spec.type->name, f.name, std::move(err)});
    ok = false;
  });
  return ok;
}

}  // namespace kalkan
