/*
 * Turns scene and template text into checked ObjectSpec trees, collecting problems in a LoadReport
 * instead of stopping at the first. Text passes a nesting check and the JSON parser, then
 * parseObjects works in two steps: Parser checks structure and fills the specs, and SpecReader
 * checks every setting and reference against the finished trees and the content's names. Parser's
 * failed flag joins both steps, so one fault in either empties the whole result. No scene object
 * or component is created here; the specs are what a later build reads.
 */
#include "platform/load/SceneFile.h"

#include <fstream>
#include <map>
#include <system_error>
#include <type_traits>

#include "platform/load/Content.h"
#include "platform/scene/Layers.h"
#include "platform/reflect/Registry.h"
#include "platform/load/TreeRefs.h"
#include "platform/scene/TreeWalk.h"

namespace kalkan {

// Empty parts are left out, so a full line reads like: a.json: object "Tank/Gun": component
// Turret: field "speed": message, while a syntax error shows just the file and the message.
std::string LoadProblem::str() const {
  std::string s = file;
  if (!object.empty()) s += ": object \"" + object + "\"";
  if (!component.empty()) s += ": component " + component;
  if (!field.empty()) s += ": field \"" + field + "\"";
  s += ": " + message;
  return s;
}

std::string LoadReport::str() const {
  std::string s;
  for (const auto& p : problems) s += p.str() + "\n";
  return s;
}

bool isPlainContentName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    // The ranges are spelled out so that the locale has no say and every byte of a non-ASCII
    // letter is refused.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == ' ';
    if (!ok) return false;
  }
  return true;
}

bool parseJsonText(std::string_view text, Json& out, std::string& err) {
  // One pass over the text, outside strings, before the parser builds anything.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped unseen, so an escaped quote does not end the
      // string and brackets after it are still taken as text.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The count goes up before the test: 256 open brackets pass and the 257th is refused. Arrays
      // and objects share the one count.
      if (++depth > kMaxJsonDepth) {
        err = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return false;
      }
    } else if (c == ']' || c == '}') {
      // Closers are not matched to their openers here; a stray or wrong one is left for the parser
      // to reject.
      --depth;
    }
  }
  // With exceptions off, the parser reports bad text by returning a discarded value, which has to
  // be tested before the result is used.
  out = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) {
    err = "not valid JSON";
    return false;
  }
  return true;
}

bool readJsonFile(const std::filesystem::path& path, const std::string& shownName, Json& out, LoadReport& report) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    report.problems.push_back({shownName, "", "", "", "cannot read the file"});
    return false;
  }
  // One buffer the file's size: a scene's text is read once, not grown and copied.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // If the size cannot be had, the buffer starts empty and the loop below reads the whole file in
  // 4096-byte pieces.
  std::string text(ec ? 0 : static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cuts the buffer to the bytes really read, so a file that shrank since it was measured leaves
  // no trailing zero bytes for the parser to trip over.
  text.resize(static_cast<std::size_t>(in.gcount()));
  char more[4096];  // what a file still growing holds beyond the size it had
  while (in.read(more, sizeof more) || in.gcount() > 0) text.append(more, static_cast<std::size_t>(in.gcount()));
  std::string err;
  if (!parseJsonText(text, out, err)) {
    report.problems.push_back({shownName, "", "", "", err});
    return false;
  }
  return true;
}

namespace {

const char* jsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    // The library keeps signed, unsigned and floating-point numbers as separate kinds; to someone
    // editing the file they are all just numbers.
    default: return "a number";
  }
}

// Holds references to the caller's file name, content and report, so it must not outlive the call
// that made it.
struct Parser {
  const std::string& file;
  const Content& content;
  LoadReport& report;
  // Kept apart from the report, which the caller passes in and which may already hold problems
  // from elsewhere; this flag speaks for the present list alone.
  bool failed = false;

  void problem(const std::string& obj, const std::string& comp, const std::string& field, std::string msg) {
    failed = true;
    report.problems.push_back({file, obj, comp, field, std::move(msg)});
  }

  // Reads into a local array first, so a faulty vector leaves `out` at its default and parsing can
  // go on to find further problems.
  bool readVec(const Json& v, Vec3& out, const std::string& obj, const char* key) {
    std::string err;
    float f[3];
    if (!fielddetail::readFloats(v, f, 3, err)) {
      problem(obj, "", key, err);
      return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
  }

  // J is Json when the tree is the parser's to take apart (its settings are moved into the
  // specs, and what is read is let go), const Json when the caller keeps it.
  template <class J>
  void parseObject(J& j, const std::string& parentPath, ObjectSpec& out, int depth = 1) {
    // Until the name is known the object is shown as "?", or as "Tank/?" below a parent called
    // Tank.
    std::string here = parentPath.empty() ? "?" : parentPath + "/?";
    if (!j.is_object()) {
      problem(here, "", "", std::string("expected an object, found ") + jsonTypeName(j));
      return;
    }
    // Lookups go through a const view, so the same code serves both forms of J.
    const Json& read = j;
    auto name = read.find("name");
    // '/' separates the steps of a path and '#' starts the type in "path#Type", so a name holding
    // either could not be referred to. After a bad name the other keys are still read, to report
    // their problems in the same pass.
    if (name == read.end() || !name->is_string() || name->get<std::string>().empty() ||
        name->get<std::string>().find('/') != std::string::npos || name->get<std::string>().find('#') != std::string::npos) {
      problem(here, "", "name", "expected a non-empty name without '/' or '#'");
    } else {
      out.name = name->get<std::string>();
    }
    here = childPath(parentPath, out.name);
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      J& v = it.value();
      const Json& cv = v;
      if (k == "name") continue;
      if (k == "tag") {
        if (v.is_string()) out.tag = cv.get<std::string>();
        else problem(here, "", k, "expected a string");
      } else if (k == "layer") {
        // A value that is not a string takes the same -1 as an unknown layer name, so both end in
        // one message listing the valid names.
        int l = v.is_string() ? layerIndex(cv.get<std::string>()) : -1;
        if (l < 0) problem(here, "", k, "expected a layer name (" + layerNameList() + ")");
        else out.layer = l;
      } else if (k == "active") {
        if (v.is_boolean()) out.active = cv.get<bool>();
        else problem(here, "", k, "expected true or false");
      } else if (k == "position") {
        readVec(cv, out.position, here, "position");
      } else if (k == "rotation") {
        readVec(cv, out.rotation, here, "rotation");
      } else if (k == "scale") {
        readVec(cv, out.scale, here, "scale");
      } else if (k == "components") {
        if (!v.is_array()) {
          problem(here, "", k, "expected an array");
          continue;
        }
        for (J& c : v) {
          parseComponent(c, here, out);
          // Lets go of each entry once it is read, so the JSON shrinks while the specs grow.
          if constexpr (!std::is_const_v<J>) c = nullptr;
        }
      } else if (k == "children") {
        if (!v.is_array()) {
          problem(here, "", k, "expected an array");
          continue;
        }
        // Roots are at depth 1, so an object at depth 64 may have an empty children array but no
        // child. Refusing here also bounds the recursion of everything that later walks the specs.
        if (depth >= kMaxObjectDepth && !v.empty()) {
          problem(here, "", k, "objects nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
          continue;
        }
        for (J& c : v) {
          // The child is made in place and filled through a reference. That holds because the
          // recursion adds only to the child's own list, never to this one.
          out.children.emplace_back();
          parseObject(c, here, out.children.back(), depth + 1);
          if constexpr (!std::is_const_v<J>) c = nullptr;
        }
      } else {
        problem(here, "", k, "unknown key (expected name, tag, layer, active, position, rotation, scale, "
                             "components, children)");
      }
    }
  }

  // Checks the type and the field names, leaving the values to readSettings. A component without a
  // usable type is dropped, as there is no field list to check it against.
  template <class J>
  void parseComponent(J& c, const std::string& here, ObjectSpec& out) {
    if (!c.is_object()) {
      problem(here, "", "components", std::string("expected an object, found ") + jsonTypeName(c));
      return;
    }
    const Json& read = c;
    auto t = read.find("type");
    if (t == read.end() || !t->is_string()) {
      problem(here, "", "type", "every component needs a \"type\"");
      return;
    }
    std::string typeName = t->get<std::string>();
    const TypeInfo* info = content.types().find(std::string_view(typeName));
    if (!info) {
      problem(here, typeName, "", "unknown component type \"" + typeName + "\"");
      return;
    }
    // A type without a create function has nothing for the build to call, so it is refused before
    // it can reach a spec.
    if (!info->create) {
      problem(here, typeName, "", "\"" + typeName + "\" is abstract and cannot be placed");
      return;
    }
    ComponentSpec spec;
    // The spec points at the registry's TypeInfo instead of copying it, so that entry must stay
    // alive as long as the spec does.
    spec.type = info;
    spec.data = Json::object();
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& k = it.key();
      if (k == "type") continue;
      if (k == "enabled") {
        const Json& v = it.value();
        if (v.is_boolean()) spec.enabled = v.get<bool>();
        else problem(here, typeName, k, "expected true or false");
        continue;
      }
      const FieldInfo* f = info->field(k);
      if (!f) {
        problem(here, typeName, k, "unknown field of " + typeName);
        // Only the unknown field is skipped; the component is kept so that its other settings are
        // still validated.
        continue;
      }
      // Read, runtime state refused, with the other settings.
      if constexpr (std::is_const_v<J>) spec.data[k] = it.value();
      else spec.data[k] = std::move(it.value());
    }
    out.components.push_back(std::move(spec));
  }
};

// Answers reference questions from the parsed tree alone.
class SpecReader : public FieldReader {
 public:
  SpecReader(const Content& content, const std::vector<ObjectSpec>& roots, LoadReport& report)
      : FieldReader(content.types()), content_(content), report_(report), refs_(content.types()) {
    // All roots are indexed before any question is asked, so a reference may name an object that
    // comes later in the list.
    for (const auto& r : roots) refs_.addTree(r);
  }
  bool validating() const override { return true; }

  // No objects exist during validation, so the out parameter is left alone and success means only
  // that the path was found.
  bool object(std::string_view path, SceneObject*&, std::string& err) override {
    return refs_.object(path, err) != nullptr;
  }
  bool component(std::string_view ref, const TypeInfo& want, Component*&, const TypeInfo*& actual,
                 std::string& err) override {
    std::size_t i = 0;
    const ObjectSpec* o = refs_.component(ref, want, i, err);
    // The type comes from the spec, since there is no component instance to ask.
    if (o) actual = o->components[i].type;
    return o != nullptr;
  }
  bool templ(std::string_view name, Template& out, std::string& err) override {
    // An unknown name is caught first, which gives it a message of its own instead of a general
    // load failure.
    if (!content_.templateNames().count(std::string(name))) {
      err = "no template named \"" + std::string(name) + "\"";
      return false;
    }
    // A template naming itself (a soldier that copies soldiers) or one that names it back:
    // naming is not containing, and its own load reports its problems.
    if (content_.isLoadingTemplate(name)) return true;
    // The template's own problems go into the same report, ahead of the line about the field that
    // names it.
    out = content_.loadTemplate(name, report_);
    if (out.empty()) {
      err = "template \"" + std::string(name) + "\" has problems";
      return false;
    }
    return true;
  }
  bool picture(std::string_view name, std::string& err) override {
    if (content_.hasPicture(name)) return true;
    err = "no picture named \"" + std::string(name) + "\"";
    return false;
  }
  bool clip(std::string_view name, std::string& err) override {
    if (content_.hasClip(name)) return true;
    err = "no audio clip named \"" + std::string(name) + "\"";
    return false;
  }
  bool material(std::string_view name, std::string& err) override {
    if (content_.hasMaterial(name)) return true;
    err = "no material named \"" + std::string(name) + "\"";
    return false;
  }
  // Content made in code (tests) has no list to check against.
  bool scene(std::string_view name, std::string& err) override {
    if (content_.dir().empty() || content_.hasScene(name)) return true;
    err = "no scene named \"" + std::string(name) + "\" in scenes.json";
    return false;
  }

 private:
  const Content& content_;
  LoadReport& report_;
  TreeRefs<ObjectSpec> refs_;
};

void validateFields(const ObjectSpec& root, SpecReader& reader, Parser& p) {
  walkTree(root, [&](const ObjectSpec& o, const std::string& here) {
    // A null target means there is nothing to store into: the values are only checked. The path
    // handed to the lambda is copied only when a problem is reported.
    for (const auto& c : o.components)
      if (!readSettings(c, nullptr, reader, p.file, [&] { return here; }, p.report)) p.failed = true;
  });
}

}  // namespace

namespace {

template <class J>
std::vector<ObjectSpec> parseTree(J& objects, const std::string& file, const Content& content, LoadReport& report) {
  Parser p{file, content, report};
  std::vector<ObjectSpec> out;
  if (!objects.is_array()) {
    p.problem("", "", "objects", "expected an array of objects");
    return {};
  }
  for (J& j : objects) {
    out.emplace_back();
    p.parseObject(j, "", out.back());
    if constexpr (!std::is_const_v<J>) j = nullptr;
  }
  // References are checked even when the structure had problems, so one pass names
  // every fault; objects that failed to parse are simply absent from the index.
  SpecReader reader(content, out, report);
  for (const auto& o : out) validateFields(o, reader, p);
  // All or nothing: a caller never receives the part of a list that happened to be good.
  if (p.failed) return {};
  return out;
}

}  // namespace

std::vector<ObjectSpec> parseObjects(const Json& objects, const std::string& file, const Content& content,
                                     LoadReport& report) {
  // J becomes const Json here, so settings are copied and the caller's tree stays whole.
  return parseTree(objects, file, content, report);
}

std::vector<ObjectSpec> parseObjects(Json&& objects, const std::string& file, const Content& content,
                                     LoadReport& report) {
  // A named rvalue reference is an lvalue, so J becomes plain Json and the settings are moved out.
  // Afterwards the caller's array still has its length, but its entries are null.
  return parseTree(objects, file, content, report);
}

}  // namespace kalkan
