#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Types.h"

namespace kalkan {

class Content;

struct ComponentSpec {
  const TypeInfo* type = nullptr;
  Json data;  // the settings, without "type" and "enabled"
  bool enabled = true;
};

// A validated object tree, as a scene file or a template holds it.
struct ObjectSpec {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position;
  Vec3 rotation;  // Euler degrees
  Vec3 scale = Vec3::one();
  std::vector<ComponentSpec> components;
  std::vector<ObjectSpec> children;
};

struct SceneSpec {
  std::string name;
  std::string file;
  std::vector<ObjectSpec> objects;
};

// One problem in a content file: where it is and what was expected.
struct LoadProblem {
  std::string file;
  std::string object;     // path from the root, may be empty
  std::string component;  // type name, may be empty
  std::string field;      // may be empty
  std::string message;
  std::string str() const;
};

struct LoadReport {
  std::vector<LoadProblem> problems;
  std::vector<LoadProblem> warnings;  // allowed, but likely not meant
  bool ok() const { return problems.empty(); }
  std::string str() const;  // one problem per line
};

// Reads and validates an object list in the scene-file format; references resolve
// within the list itself. On any problem the result is empty and every problem is in
// the report.
std::vector<ObjectSpec> parseObjects(const Json& objects, const std::string& file, const Content& content,
                                     LoadReport& report);
// The same, taking the list apart as it goes: its settings move into the result, so a
// scene's text tree and its specs are not held in full at once.
std::vector<ObjectSpec> parseObjects(Json&& objects, const std::string& file, const Content& content,
                                     LoadReport& report);

// Nesting far beyond any real scene; deeper input is refused before anything walks it, so no
// reader, copy or comparison of a document can run out of stack.
constexpr int kMaxJsonDepth = 256;
constexpr int kMaxObjectDepth = 64;

// Parses JSON text nested at most kMaxJsonDepth deep; `err` says why not otherwise.
bool parseJsonText(std::string_view text, Json& out, std::string& err);

// Reads a JSON file; a syntax error becomes a problem of that file.
bool readJsonFile(const std::filesystem::path& path, const std::string& shownName, Json& out, LoadReport& report);

// A name of the content (scene, template, resource): letters, digits, '_', '-', ' '.
// Anything else (a slash, dots, an empty name) can never name a file.
bool isPlainContentName(std::string_view name);

}  // namespace kalkan
