#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/load/Content.h"
#include "platform/reflect/Types.h"

namespace kalkan {

struct StepKind;
struct SceneSpec;
struct ObjectSpec;
class TypeRegistry;

struct Step {
  double at = 0;
  std::size_t index = 0;
  const StepKind* kind = nullptr;
  Json data;  // the whole step
  const Json& value() const;  // the kind's own key of it
};

// A scenario file read and checked, ready to run.
struct Parsed {
  std::string name;
  Json device = Json::object();
  Json save = Json::object();
  std::string scene;                       // from the content
  std::shared_ptr<SceneSpec> inlineScene;  // or written inline
  std::vector<Step> steps;
  double until = 0;
  bool autopilot = false;  // at the controls from before the first frame
};

// Reads and checks a scenario against the content; every problem, naming the file, the
// step and the field, goes to `errors`.
bool parseScenario(const Json& j, const std::string& file, const Content& content, Parsed& out,
                   std::vector<std::string>& errors);

// Shapes of values a scenario writes.
bool isIntIn(const Json& v, long long lo, long long hi);
bool isInt32(const Json& v);
bool isFloat32(const Json& v);
bool isSecondsIn(const Json& v, double hi);
bool isVec2(const Json& v);
bool isVec3(const Json& v);
bool isStringList(const Json& v);
// {"oneOf": [...]}: any of the listed values will do.
bool isOneOf(const Json& v);
// A stored value: a number, {"protected": integer} (with "tampered": true for one that fails
// its check), or, in expectations, null for absence.
bool isSaveValue(const Json& x, bool expectation);

// "path#Type.member" or "#Type.static".
struct MemberRef {
  std::string path, type, member;
};
bool splitMember(const std::string& s, MemberRef& out);

// Refuses every reference: what is left are plain values (statics are numbers, flags, texts).
class PlainValues : public FieldReader {
 public:
  using FieldReader::FieldReader;
  bool validating() const override { return true; }
  bool object(std::string_view, SceneObject*&, std::string& err) override { return refuse(err); }
  bool component(std::string_view, const TypeInfo&, Component*&, const TypeInfo*&, std::string& err) override {
    return refuse(err);
  }
  bool templ(std::string_view, Template&, std::string& err) override { return refuse(err); }
  bool picture(std::string_view, std::string& err) override { return refuse(err); }
  bool clip(std::string_view, std::string& err) override { return refuse(err); }
  bool material(std::string_view, std::string& err) override { return refuse(err); }

 private:
  static bool refuse(std::string& err) {
    err = "references cannot be set from a scenario";
    return false;
  }
};

// Collects the problems of one file, each naming the file and where in it.
class Checker {
 public:
  Checker(const std::string& file, const Content& content) : file_(file), content_(content) {}
  std::vector<std::string> errors;
  // The recorded digests as of the fingerprint step checked last.
  std::vector<std::string> digests;
  // Keys the game never reads that the scenario names on purpose ("unreadKeys").
  std::set<std::string> unreadKeys;
  const TypeRegistry& types() const { return content_.types(); }

  void error(const std::string& where, const std::string& what);
  // Paths are checked against the scene's own objects and the roots of templates and
  // resources (objects that appear later in the run).
  void indexScene(const std::vector<ObjectSpec>& objs);
  void checkPath(const std::string& where, const std::string& path);
  const TypeInfo* checkType(const std::string& where, const std::string& name);
  // "path#Type" (a component on an object).
  void checkComponent(const std::string& where, const std::string& ref);
  enum class Member { Field, Op, Settable };
  const void* checkMember(const std::string& where, const std::string& ref, Member kind);
  // A key of the saved progress: one the game never reads is a typo unless listed in
  // "unreadKeys", and is named with the nearest key it reads.
  void checkSaveKey(const std::string& where, const std::string& key);
  // A value, or {"oneOf": [values]}, each alternative passing `ok`.
  void checkValue(const std::string& where, const Json& v, const std::function<bool(const Json&)>& ok,
                  const std::string& expected);

 private:
  std::string file_;
  const Content& content_;
  std::set<std::string> paths_;
  std::set<std::string> roots_;
  bool checkPaths_ = false;
};

}  // namespace kalkan
