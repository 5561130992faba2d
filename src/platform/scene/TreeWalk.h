#pragma once
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace kalkan {

// Paths of objects in a tree are their names from the root joined by '/': "HUD/Bar". This is
// the one place they are spelt out, for built objects and for the object trees a file holds.

// A child's path under its parent's ("" for a root, whose path is its own name).
inline std::string childPath(std::string_view parent, std::string_view name) {
  std::string p;
  p.reserve(parent.size() + 1 + name.size());
  if (!parent.empty()) p.append(parent).push_back('/');
  p.append(name);
  return p;
}

namespace treewalk {
template <class Node>
decltype(auto) nameOf(const Node& n) {
  if constexpr (requires { n.name(); }) return n.name();
  else return (n.name);
}
template <class Node>
decltype(auto) childrenOf(const Node& n) {
  if constexpr (requires { n.children(); }) return n.children();
  else return (n.children);
}
}  // namespace treewalk

// visit(node, path) for `root` and everything below it, parents first, in child order; paths
// start under `parent`. Nesting is bounded by the scene-file reader.
template <class Node, class Visit>
void walkTree(const Node& root, Visit&& visit, std::string_view parent = {}) {
  const std::string p = childPath(parent, treewalk::nameOf(root));
  visit(root, p);
  for (const auto& child : treewalk::childrenOf(root)) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(child)>>) walkTree(*child, visit, p);
    else walkTree(child, visit, p);
  }
}

// Objects of a tree (built objects, or their specs in a scene file) by path from a root. The
// first of equal paths wins, as the engine's own lookup does.
template <class Node>
class PathIndex {
 public:
  void addTree(const Node& root) {
    walkTree(root, [this](const Node& n, const std::string& p) { byPath_.emplace(p, &n); });
  }
  const Node* find(std::string_view path) const {
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : it->second;
  }
  bool contains(std::string_view path) const { return byPath_.find(path) != byPath_.end(); }

 private:
  std::map<std::string, const Node*, std::less<>> byPath_;
};

}  // namespace kalkan
