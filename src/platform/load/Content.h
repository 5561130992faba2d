#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/reflect/Assets.h"
#include "platform/load/SceneFile.h"

namespace kalkan {

class TypeRegistry;

// The game as data: the list of scenes, the object templates, the built-in resources and
// the named assets, all under one folder. Only names found here reach the file system.
//
//   scenes.json              {"scenes": ["Splash", "Menu", ...]}   the first is the boot scene
//   scenes/NAME.json         {"objects": [...]}
//   templates/NAME.json      {"object": {...}}
//   resources/NAME.json      {"object": {...}}   built-in resources, loaded by name
//   assets.json              {"pictures": [...], "clips": [...], "materials": [...]}
class Content {
 public:
  // Reads the index files; problems go to the report (an empty content stays usable).
  static std::shared_ptr<Content> open(const std::filesystem::path& dir, const TypeRegistry& types,
                                       LoadReport& report);
  // Content with no files, for tests that build scenes inline.
  static std::shared_ptr<Content> empty(const TypeRegistry& types);

  const std::filesystem::path& dir() const { return dir_; }
  const TypeRegistry& types() const { return types_; }
  const std::vector<std::string>& sceneNames() const { return scenes_; }
  bool hasScene(std::string_view name) const;
  std::string firstScene() const { return scenes_.empty() ? std::string() : scenes_.front(); }
  bool hasPicture(std::string_view name) const { return pictures_.count(std::string(name)) != 0; }
  bool hasClip(std::string_view name) const { return clips_.count(std::string(name)) != 0; }
  bool hasMaterial(std::string_view name) const { return materials_.count(std::string(name)) != 0; }
  const std::set<std::string>& templateNames() const { return templates_; }
  const std::set<std::string>& resourceNames() const { return resources_; }

  // Validated scene of the list; empty with problems in the report otherwise.
  std::shared_ptr<const SceneSpec> loadScene(std::string_view name, LoadReport& report) const;
  // Validated template or resource, cached after the first load.
  Template loadTemplate(std::string_view name, LoadReport& report) const;
  Template loadResource(std::string_view name, LoadReport& report) const;
  // Whether the template is being read right now (one of its own fields names it).
  bool isLoadingTemplate(std::string_view name) const { return loading_.count("templates/" + std::string(name)) != 0; }
  // Registers a template made in code (tests, inline scenarios).
  void addTemplate(const std::string& name, std::shared_ptr<const ObjectSpec> spec) const;
  void addPictures(const std::vector<std::string>& names);
  void addClips(const std::vector<std::string>& names);
  void addMaterials(const std::vector<std::string>& names);

  // The path of every object of every scene of the list that loads, read once.
  const std::set<std::string>& scenePaths() const;

  // Checks every scene, template and resource; every problem goes to the report.
  void validateAll(LoadReport& report) const;
  // Warns about every template that can copy itself through the templates it names.
  void warnSelfCopies(LoadReport& report) const;

 private:
  Content(const std::filesystem::path& dir, const TypeRegistry& types) : dir_(dir), types_(types) {}
  Template loadObjectFile(const std::string& folder, std::string_view name, const std::set<std::string>& known,
                          LoadReport& report) const;

  std::filesystem::path dir_;
  const TypeRegistry& types_;
  std::vector<std::string> scenes_;
  mutable std::set<std::string> templates_;
  std::set<std::string> resources_;
  std::set<std::string> pictures_;
  std::set<std::string> clips_;
  std::set<std::string> materials_;
  // Templates are loaded lazily and may name each other; `loading_` stops a cycle.
  mutable std::map<std::string, Template, std::less<>> cache_;
  mutable std::map<std::string, LoadReport, std::less<>> failed_;
  mutable std::set<std::string, std::less<>> loading_;
  mutable std::optional<std::set<std::string>> scenePaths_;
};

}  // namespace kalkan
