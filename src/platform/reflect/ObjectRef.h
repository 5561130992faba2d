#pragma once
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace kalkan {

// A reference as scene data, scenarios and the autopilot write it: "path", "path#Type" or
// "path#Type.member" ("#Type.member" names a static of the type). The member starts at the
// first '.' after the '#'; a path may hold dots of its own. Views into the text given.
struct ObjectRef {
  std::string_view path;
  std::string_view type;       // empty without '#'
  std::string_view member;     // empty without a '.' after the '#'
  std::string_view component;  // "path#Type" (or just the path) without the member
  bool hasType = false;
  bool hasMember = false;
};

inline ObjectRef parseRef(std::string_view text) {
  ObjectRef r;
  const auto hash = text.find('#');
  if (hash == std::string_view::npos) {
    r.path = r.component = text;
    return r;
  }
  r.hasType = true;
  r.path = text.substr(0, hash);
  const auto dot = text.find('.', hash);
  if (dot == std::string_view::npos) {
    r.type = text.substr(hash + 1);
    r.component = text;
    return r;
  }
  r.hasMember = true;
  r.type = text.substr(hash + 1, dot - hash - 1);
  r.member = text.substr(dot + 1);
  r.component = text.substr(0, dot);
  return r;
}

// Objects of a tree (built objects, or their specs in a scene file) by path from a root:
// "HUD/Bar". The first of equal paths wins, as the engine's own lookup does.
template <class Node>
class PathIndex {
 public:
  void addTree(const Node& root, const std::string& parent = {}) {
    std::string p = parent.empty() ? std::string(nameOf(root)) : parent + "/" + std::string(nameOf(root));
    byPath_.emplace(p, &root);
    for (const auto& child : childrenOf(root)) {
      if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(child)>>) addTree(*child, p);
      else addTree(child, p);
    }
  }
  const Node* find(std::string_view path) const {
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : it->second;
  }
  bool contains(std::string_view path) const { return byPath_.find(path) != byPath_.end(); }

 private:
  static decltype(auto) nameOf(const Node& n) {
    if constexpr (requires { n.name(); }) return n.name();
    else return (n.name);
  }
  static decltype(auto) childrenOf(const Node& n) {
    if constexpr (requires { n.children(); }) return n.children();
    else return (n.children);
  }
  std::map<std::string, const Node*, std::less<>> byPath_;
};

}  // namespace kalkan
