#pragma once
#include <memory>
#include <string>

namespace kalkan {

struct ObjectSpec;

// Pictures and audio clips are named assets of the content; headless runs draw and
// play nothing, so a name is all they carry.
struct Picture {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const Picture&) const = default;
};

struct AudioClip {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

// An object template ("@Name" in scene data): a validated object tree that can be
// copied into the scene any number of times.
struct Template {
  std::shared_ptr<const ObjectSpec> spec;
  std::string name;
  bool empty() const { return !spec; }
};

}  // namespace kalkan
