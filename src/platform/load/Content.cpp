/*
 * Reads the game's index files into sets of known names, then loads scenes, templates and
 * resources by those names and reports problems instead of throwing them at the caller. open()
 * must fill the name lists first, since the loaders refuse a name that is not in them. Templates
 * and resources share loadObjectFile, which remembers successes and failures; scenes are parsed
 * again on each load. Parsing gets this Content passed in, so loading one file can lead back here
 * for another.
 */
#include "platform/load/Content.h"

#include "platform/reflect/Registry.h"
#include "platform/scene/TreeWalk.h"

namespace kalkan {

namespace fs = std::filesystem;

namespace {
std::set<std::string> listNames(const fs::path& folder, const std::string& shown, LoadReport& report) {
  std::set<std::string> names;
  std::error_code ec;
  // A missing folder gives an empty set and no problem, so templates and resources are optional.
  if (!fs::is_directory(folder, ec)) return names;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::string n = e.path().stem().string();
    // Names that fail this test stay out of the set, so loadObjectFile does not build a path from
    // them.
    if (!isPlainContentName(n)) {
      report.problems.push_back({shown + "/" + e.path().filename().string(), "", "", "",
                                 "file name is not a plain content name (letters, digits, '_', '-', ' ')"});
      continue;
    }
    names.insert(n);
  }
  return names;
}

// Appends the usable names to out and returns false if anything was wrong. An absent key counts as
// an empty list. For ["A", 3, "B"], out receives A and B, one problem is reported and the result
// is false.
bool readNameList(const Json& j, const char* key, const std::string& file, std::vector<std::string>& out,
                  LoadReport& report) {
  if (!j.contains(key)) return true;
  const Json& a = j[key];
  if (!a.is_array()) {
    report.problems.push_back({file, "", "", key, "expected an array of names"});
    return false;
  }
  bool ok = true;
  for (const auto& n : a) {
    if (!n.is_string() || n.get<std::string>().empty()) {
      report.problems.push_back({file, "", "", key, "expected non-empty names"});
      ok = false;
      continue;
    }
    out.push_back(n.get<std::string>());
  }
  return ok;
}
}  // namespace

std::shared_ptr<Content> Content::empty(const TypeRegistry& types) {
  // The constructor is private, so std::make_shared cannot reach it and plain new is used.
  return std::shared_ptr<Content>(new Content({}, types));
}

std::shared_ptr<Content> Content::open(const fs::path& dir, const TypeRegistry& types, LoadReport& report) {
  auto c = std::shared_ptr<Content>(new Content(dir, types));
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    report.problems.push_back({dir.string(), "", "", "", "content folder not found"});
    return c;
  }
  Json index;
  if (readJsonFile(dir / "scenes.json", "scenes.json", index, report)) {
    std::vector<std::string> names;
    if (!index.is_object() || !index.contains("scenes")) {
      report.problems.push_back({"scenes.json", "", "", "scenes", "expected {\"scenes\": [names]}"});
    } else if (index["scenes"].is_array() && index["scenes"].empty()) {
      report.problems.push_back({"scenes.json", "", "", "scenes", "the list is empty: its first scene is the one that boots"});
    } else if (readNameList(index, "scenes", "scenes.json", names, report)) {
      // Reached only when the whole list was well formed; a single bad entry leaves the scene list
      // empty.
      for (auto& n : names) {
        if (!isPlainContentName(n)) {
          report.problems.push_back({"scenes.json", "", "", "scenes", "\"" + n + "\" is not a plain scene name"});
          continue;
        }
        if (!fs::is_regular_file(dir / "scenes" / (n + ".json"), ec))
          report.problems.push_back({"scenes.json", "", "", "scenes", "scene \"" + n + "\" has no file scenes/" + n + ".json"});
        // A scene whose file is missing still joins the list after being reported, and loading it
        // fails later. A name that is not plain never joins, which loadScene relies on when it
        // builds a path.
        c->scenes_.push_back(n);
      }
    }
  }
  c->templates_ = listNames(dir / "templates", "templates", report);
  c->resources_ = listNames(dir / "resources", "resources", report);
  if (fs::exists(dir / "assets.json", ec)) {
    Json assets;
    if (readJsonFile(dir / "assets.json", "assets.json", assets, report)) {
      std::vector<std::string> pics, clips, mats;
      if (!assets.is_object()) {
        report.problems.push_back(
            {"assets.json", "", "", "", "expected {\"pictures\": [...], \"clips\": [...], \"materials\": [...]}"});
      } else {
        for (auto it = assets.begin(); it != assets.end(); ++it)
          if (it.key() != "pictures" && it.key() != "clips" && it.key() != "materials")
            report.problems.push_back({"assets.json", "", "", it.key(), "unknown key (expected pictures, clips, materials)"});
        // The results are ignored on purpose here: problems are already in the report, and the
        // good names of a partly bad list are still kept below.
        readNameList(assets, "pictures", "assets.json", pics, report);
        readNameList(assets, "clips", "assets.json", clips, report);
        readNameList(assets, "materials", "assets.json", mats, report);
      }
      c->pictures_.insert(pics.begin(), pics.end());
      c->clips_.insert(clips.begin(), clips.end());
      c->materials_.insert(mats.begin(), mats.end());
    }
  }
  return c;
}

bool Content::hasScene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s == name) return true;
  return false;
}

std::shared_ptr<const SceneSpec> Content::loadScene(std::string_view name, LoadReport& report) const {
  if (!hasScene(name)) {
    report.problems.push_back({"scenes.json", "", "", "", "no scene named \"" + std::string(name) + "\""});
    return nullptr;
  }
  // The name came from the checked list, so this path cannot leave the folder.
  std::string shown = "scenes/" + std::string(name) + ".json";
  Json j;
  if (!readJsonFile(dir_ / "scenes" / (std::string(name) + ".json"), shown, j, report)) return nullptr;
  if (!j.is_object() || !j.contains("objects")) {
    report.problems.push_back({shown, "", "", "objects", "expected {\"objects\": [...]}"});
    return nullptr;
  }
  // The caller's report may already hold problems from other files, so success is judged by
  // whether the count grew during this load, not by whether the report is empty.
  std::size_t before = report.problems.size();
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "objects") report.problems.push_back({shown, "", "", it.key(), "unknown key (expected objects)"});
  auto objects = parseObjects(std::move(j["objects"]), shown, *this, report);
  if (report.problems.size() != before) return nullptr;
  auto spec = std::make_shared<SceneSpec>();
  spec->name = std::string(name);
  spec->file = shown;
  spec->objects = std::move(objects);
  return spec;
}

// Shared loader behind loadTemplate and loadResource. The folder is part of the key, so a template
// and a resource of the same name do not collide in the cache. Returns an empty Template on
// failure.
Template Content::loadObjectFile(const std::string& folder, std::string_view name, const std::set<std::string>& known,
                                 LoadReport& report) const {
  std::string key = folder + "/" + std::string(name);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // The first load already reported why this file is broken, so later requests get an empty
  // Template and add nothing to the report.
  if (auto it = failed_.find(key); it != failed_.end()) return {};
  std::string shown = key + ".json";
  if (!known.count(std::string(name))) {
    report.problems.push_back({shown, "", "", "", "no such " + folder.substr(0, folder.size() - 1)});
    return {};
  }
  // The key is in loading_ while its file is being parsed. If A names B and B names A, the second
  // request for A ends here instead of recursing without end.
  if (loading_.count(key)) {
    report.problems.push_back({shown, "", "", "", "template contains itself"});
    return {};
  }
  // Each template named by one being read is read inside it: bound the chain.
  if (loading_.size() >= static_cast<std::size_t>(kMaxObjectDepth)) {
    report.problems.push_back({shown, "", "", "", "templates name each other more than " +
                                                      std::to_string(kMaxObjectDepth) + " deep"});
    return {};
  }
  loading_.insert(key);
  // Problems of this file are gathered apart from the caller's, so earlier problems in that report
  // cannot make a good template look failed.
  LoadReport own;
  Json j;
  std::vector<ObjectSpec> objects;
  if (readJsonFile(dir_ / folder / (std::string(name) + ".json"), shown, j, own)) {
    if (!j.is_object() || !j.contains("object") || j.size() != 1) {
      own.problems.push_back({shown, "", "", "object", "expected {\"object\": {...}}"});
    } else {
      objects = parseObjects(Json::array({j["object"]}), shown, *this, own);
    }
  }
  // Must happen on success and failure alike, before any return below; a key left behind would
  // make later loads claim the template contains itself.
  loading_.erase(key);
  if (!own.ok()) {
    report.problems.insert(report.problems.end(), own.problems.begin(), own.problems.end());
    failed_[key] = own;
    return {};
  }
  // With no problems reported, the one-element array given to parseObjects is expected to have
  // produced one object, which front() takes.
  Template t{std::make_shared<const ObjectSpec>(std::move(objects.front())), std::string(name)};
  cache_[key] = t;
  return t;
}

Template Content::loadTemplate(std::string_view name, LoadReport& report) const {
  if (auto it = cache_.find("templates/" + std::string(name)); it != cache_.end()) return it->second;
  return loadObjectFile("templates", name, templates_, report);
}

Template Content::loadResource(std::string_view name, LoadReport& report) const {
  return loadObjectFile("resources", name, resources_, report);
}

// The cache is consulted before the failures and the disk, so the given spec wins over a file of
// the same name. Adding the name as well lets validateAll and warnSelfCopies cover it.
void Content::addTemplate(const std::string& name, std::shared_ptr<const ObjectSpec> spec) const {
  templates_.insert(name);
  cache_["templates/" + name] = Template{std::move(spec), name};
}
void Content::addPictures(const std::vector<std::string>& names) { pictures_.insert(names.begin(), names.end()); }
void Content::addClips(const std::vector<std::string>& names) { clips_.insert(names.begin(), names.end()); }
void Content::addMaterials(const std::vector<std::string>& names) { materials_.insert(names.begin(), names.end()); }

const std::set<std::string>& Content::scenePaths() const {
  if (scenePaths_) return *scenePaths_;
  // The set exists before any scene is read, so a call made during the loading returns the partly
  // filled set rather than starting over.
  scenePaths_.emplace();
  auto index = [this](const ObjectSpec&, const std::string& p) { scenePaths_->insert(p); };
  for (const auto& name : scenes_) {
    // Problems are dropped here; a scene that does not load simply contributes no paths.
    LoadReport ignored;
    if (auto spec = loadScene(name, ignored))
      for (const auto& o : spec->objects) walkTree(o, index);
  }
  return *scenePaths_;
}

void Content::validateAll(LoadReport& report) const {
  // Scenes are loaded for their problems alone, and the specs are discarded. Templates that load
  // on the way stay cached for the loop below.
  for (const auto& s : scenes_) loadScene(s, report);
  // A template with problems is reported once, by its own load.
  for (const auto& t : templates_) {
    LoadReport r;
    loadTemplate(t, r);
    if (auto it = failed_.find("templates/" + t); it != failed_.end() && r.ok()) continue;
    report.problems.insert(report.problems.end(), r.problems.begin(), r.problems.end());
  }
  for (const auto& t : resources_) loadResource(t, report);
  warnSelfCopies(report);
}

namespace {
// "@Name" texts anywhere in a component's settings: the templates it can copy.
void namedTemplates(const Json& v, std::set<std::string>& out) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // The length test skips a lone "@"; "@Archer" yields "Archer". Keys of JSON objects are not
    // looked at, only their values.
    if (s.size() > 1 && s[0] == '@') out.insert(s.substr(1));
  } else if (v.is_array() || v.is_object()) {
    for (const auto& x : v) namedTemplates(x, out);  // nesting is bounded by the reader
  }
}
// Collects from the object's own components and then from its children at every depth.
void namedTemplates(const ObjectSpec& o, std::set<std::string>& out) {
  for (const auto& c : o.components) namedTemplates(c.data, out);
  for (const auto& ch : o.children) namedTemplates(ch, out);
}
}  // namespace

// A template that can copy itself (directly, or through others it copies) is allowed: the
// engine stops copies at its bound of live objects. Said once per template.
void Content::warnSelfCopies(LoadReport& report) const {
  // Maps each template that loads to the names it can copy. Templates that fail to load get no
  // entry, so the search treats them as dead ends.
  std::map<std::string, std::set<std::string>> copies;
  for (const auto& t : templates_) {
    LoadReport ignored;
    if (Template tt = loadTemplate(t, ignored); !tt.empty()) namedTemplates(*tt.spec, copies[t]);
  }
  for (const auto& [start, direct] : copies) {
    // Breadth-first from the template's own copies; the chain found first is the shortest.
    std::map<std::string, std::string> cameFrom;
    std::vector<std::string> queue(direct.begin(), direct.end());
    // Remembers which template led to each name and doubles as the visited set. The start is
    // deliberately not entered up front, so that reaching it again counts as a find.
    for (const auto& d : direct) cameFrom.emplace(d, start);
    bool found = false;
    for (std::size_t i = 0; i < queue.size() && !found; ++i) {
      if (queue[i] == start) {
        found = true;
        break;
      }
      auto next = copies.find(queue[i]);
      if (next == copies.end()) continue;
      // A name is queued only the first time it is met, which ends the search even when other
      // templates form a cycle. If A copies B and B copies A, the search from A queues B, then A,
      // and stops on A.
      for (const auto& n : next->second)
        if (cameFrom.emplace(n, queue[i]).second) queue.push_back(n);
    }
    if (!found) continue;
    std::vector<std::string> chain{start};
    for (std::string at = cameFrom[start]; at != start; at = cameFrom[at]) chain.push_back(at);
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) text += "@" + *it + " -> ";
    text += "@" + start;
    report.warnings.push_back({"templates/" + start + ".json", start, "", "",
                               "can copy itself through a spawner (" + text +
                                   "); copies stop at the engine's bound of live objects"});
  }
}

}  // namespace kalkan
