#pragma once
#include <string>
#include <string_view>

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

}  // namespace kalkan
