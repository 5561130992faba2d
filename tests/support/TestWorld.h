#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "platform/PlatformTypes.h"
#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneFile.h"
#include "platform/load/SceneLoader.h"
#include "support/EngineSetup.h"

namespace kalkan::test {

// A fresh engine with an in-memory store, a fixed step and a fixed seed. Scenes are
// built from inline JSON in the scene-file format.
class TestWorld : public EngineSetup {
 public:
  explicit TestWorld(const std::function<void(TypeRegistry&)>& extraTypes = {}, EngineOptions options = quietOptions())
      : EngineSetup(extraTypes, options) {}
  // A world on the game's own content folder, with every type of the game.
  struct GameContent {};
  explicit TestWorld(GameContent, EngineOptions options = quietOptions()) {
    registerAllTypes(types);
    LoadReport r;
    content = Content::open(defaultContentDir(), types, r);
    EXPECT_TRUE(r.ok()) << r.str();
    start(options);
  }

  static EngineOptions quietOptions() {
    EngineOptions o;
    o.echoLog = false;
    o.seed = 7;
    return o;
  }

  // Parses {"objects": [...]} or [...] and loads it as the scene "Test" on the next
  // frame, which this call runs. Fails the test on any problem.
  void loadScene(const std::string& json, const std::string& name = "Test") {
    auto spec = parse(json, report);
    ASSERT_TRUE(spec) << report.str();
    spec->name = name;
    engine->module<SceneLoader>().loadSpec(spec);
    engine->step();
  }
  std::shared_ptr<SceneSpec> parse(const std::string& json, LoadReport& r) {
    Json j = Json::parse(json, nullptr, false);
    if (j.is_discarded()) {
      r.problems.push_back({"inline", "", "", "", "not valid JSON"});
      return nullptr;
    }
    if (j.is_object()) j = j["objects"];
    auto objs = parseObjects(j, "inline", *content, r);
    if (!r.ok()) return nullptr;
    auto spec = std::make_shared<SceneSpec>();
    spec->file = "inline";
    spec->objects = std::move(objs);
    return spec;
  }
  // Registers a template from inline JSON of one object.
  Template addTemplate(const std::string& name, const std::string& objectJson) {
    LoadReport r;
    auto objs = parseObjects(Json::array({Json::parse(objectJson)}), "templates/" + name + ".json", *content, r);
    EXPECT_TRUE(r.ok()) << r.str();
    if (!r.ok()) return {};
    content->addTemplate(name, std::make_shared<const ObjectSpec>(std::move(objs.front())));
    LoadReport r2;
    return content->loadTemplate(name, r2);
  }

  void run(float seconds) { engine->runFor(seconds); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->step();
  }
  bool runUntil(const std::function<bool()>& cond, float maxSeconds) {
    double end = engine->clock().realTime() + maxSeconds;
    while (engine->clock().realTime() < end) {
      if (cond()) return true;
      engine->step();
    }
    return cond();
  }
  SceneObject* obj(const std::string& path) const { return engine->findAny(path); }
  template <class T>
  T* comp(const std::string& path) const {
    SceneObject* o = obj(path);
    return o ? o->component<T>() : nullptr;
  }
  double now() const { return engine->clock().time(); }
  Log& log() { return engine->log(); }

  // Loads a scene of the content by name and runs the frame that applies it.
  void loadContentScene(const std::string& name) {
    ASSERT_TRUE(engine->module<SceneLoader>().loadScene(name)) << log().lines().back().text;
    engine->step();
  }

  LoadReport report;
};

}  // namespace kalkan::test
