#pragma once
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kalkan {

class Component;
class SceneObject;
class TypeInfo;

// The engine's components by the C++ type a search asks for, kept as components come and
// go, so `findAll<T>` costs what it finds rather than every object of the world.
//
// A list is made at the first search for its type (one pass over the world) and kept from
// then on. Entries are ordered as a full search would meet them: by the object's creation,
// then by the component's place on the object. Membership is decided by the component's
// own dynamic type (what dynamic_cast<T*> says), once per registered type.
class TypeIndex {
 public:
  using Test = bool (*)(const Component&);
  struct Entry {
    std::uint64_t object;  // the object's creation index
    std::uint64_t order;   // the component's attach order
    Component* component;  // null once gone
  };
  struct List {
    std::type_index type{typeid(void)};
    Test is = nullptr;
    std::vector<Entry> entries;
    std::size_t holes = 0;
  };

  // The list for `type`, made from `all` (every object, in creation order) when new.
  const List& list(std::type_index type, Test is, const std::vector<std::unique_ptr<SceneObject>>& all);
  void add(Component& c);
  void remove(Component& c);
  // Forgets everything (the world is going).
  void clear();

 private:
  const std::vector<std::uint32_t>& membership(Component& c);
  static void insert(List& l, const Entry& e);

  std::vector<List> lists_;
  std::unordered_map<std::type_index, std::uint32_t> byType_;
  // Which lists each registered type's components belong to.
  std::unordered_map<const TypeInfo*, std::vector<std::uint32_t>> membership_;
};

}  // namespace kalkan
