#include "app/commands/Commands.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <ostream>

#include "app/pilot/Autopilot.h"
#include "app/pilot/LevelGoal.h"
#include "app/pilot/LevelWatch.h"
#include "app/scenario/Recorder.h"
#include "app/pilot/ShopPilot.h"
#include "encounters/Companion.h"
#include "encounters/Halk.h"
#include "encounters/PathMovement.h"
#include "flow/LoadScene.h"
#include "flow/Progress.h"
#include "flow/LoadingScreen.h"
#include "settings/Dil.h"
#include "platform/kit/ItemList.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavWorld.h"
#include "platform/load/SceneLoader.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

namespace {

bool usesType(const std::vector<ObjectSpec>& objects, std::string_view type) {
  for (const auto& o : objects) {
    for (const auto& comp : o.components)
      if (comp.type->name == type) return true;
    if (usesType(o.children, type)) return true;  // nesting is bounded by the reader
  }
  return false;
}

// A level of the content that can be played through: one with a capture zone, or a
// story level whose guide the autopilot can follow to its end.
bool isFullLevel(const Content& c, const std::string& scene) {
  LoadReport r;
  auto spec = c.loadScene(scene, r);
  return spec && (usesType(spec->objects, "CaptureSystem") || usesType(spec->objects, "FollowSteahlt"));
}

}  // namespace

void playLevel(GameSession& s, const std::function<void()>& afterFrame, double seconds) {
  Engine& e = s.engine();
  const std::string scene = e.module<SceneLoader>().activeSceneName();
  s.setAutopilot(true);
  double end = s.gameTime() + seconds;
  afterFrame();  // the level as it stands before the first input: what fires then is seen
  while (s.gameTime() < end && e.module<SceneLoader>().activeSceneName() == scene) {
    s.drivePilot();
    s.step();
    afterFrame();
  }
  s.setAutopilot(false);
}

bool overlayGone() { return !LoadingScreen::instance || !LoadingScreen::instance->object().ownActive(); }

bool reachMenu(GameSession& s, LevelWatch& watch, std::ostream& err) {
  Engine& e = s.engine();
  s.runFor(kLoadSeconds, [&e] { return e.module<SceneLoader>().activeSceneName() == "Menu"; });
  if (e.module<SceneLoader>().activeSceneName() != "Menu") {
    err << "kalkan: the splash never reached the menu\n";
    return false;
  }
  s.runFor(1.0, [&watch] {
    watch.afterFrame();
    return false;
  });
  return true;
}

void tapAndAwait(GameSession& s, const std::string& path, const std::string& scene) {
  Engine& e = s.engine();
  s.tap(path);
  s.runFor(kLoadSeconds, [&e, &scene] { return e.module<SceneLoader>().activeSceneName() == scene; });
  s.runFor(kLoadSeconds, overlayGone);
}

int runDefaultSession(const SessionOptions& options, std::ostream& out, std::ostream& err) {
  int status = kExitOk;
  auto s = GameSession::open(options, out, err, &status);
  if (!s) return status;
  std::string first = s->content().firstScene();
  if (first.empty() || !s->engine().module<SceneLoader>().loadScene(first)) {
    err << "kalkan: the content has no scene to boot\n";
    return s->finish(kExitUsage);
  }
  if (!s->startRecording({{"scene", first}}, "recording of kalkan")) return s->finish(kExitUsage);
  s->note("boot " + first);
  Engine& e = s->engine();
  LevelWatch watch(*s);
  if (!reachMenu(*s, watch, err)) return s->finish(kExitFailed);

  // The first level not yet completed is the highest one unlocked.
  int level = watch.highestUnlocked();
  std::string name = levelKey(std::min(level, LoadScene::kLevels));
  if (!isFullLevel(s->content(), name)) {
    name = levelKey(1);
    s->note(levelKey(std::min(level, LoadScene::kLevels)) + " is not built as a full level yet: playing " + name + " again");
  }
  s->note("gold " + std::to_string(watch.gold()) + ", highest unlocked " + levelKey(level));
  shopBeforeLevel(*s, watch);
  // A locked level shows what the grid does with it.
  if (level < LoadScene::kLevels) s->tap("Canvas/Grid/" + levelKey(level + 1));
  s->runFor(0.5);
  tapAndAwait(*s, "Canvas/Grid/" + name, name);
  if (e.module<SceneLoader>().activeSceneName() != name) {
    err << "kalkan: " << name << " never loaded\n";
    return s->finish(kExitFailed);
  }
  if (!overlayGone()) {
    // Offline: the overlay holds the game at time scale 0 until the network returns.
    s->note("the device is offline: the game stands still behind the loading overlay");
    return s->finish(kExitOk);
  }
  s->note("loading overlay gone; the autopilot plays " + name);
  playLevel(*s, [&watch] { watch.afterFrame(); }, 600.0);
  s->runFor(kLoadSeconds, overlayGone);
  s->note("back in " + e.module<SceneLoader>().activeSceneName() + "; gold " + std::to_string(watch.gold()) + ", highest unlocked " +
          levelKey(watch.highestUnlocked()));
  return s->finish(kExitOk);
}

int runPlay(const SessionOptions& options, const std::string& scene, double seconds, bool autopilot, std::ostream& out,
            std::ostream& err) {
  WindowModule* drawing = nullptr;
  if (options.screenshotEvery > 0 && !(drawing = requireWindowModule(err))) return kExitUsage;
  int status = kExitOk;
  auto s = GameSession::open(options, out, err, &status);
  if (!s) return status;
  if (!s->content().hasScene(scene)) {
    err << "kalkan: no scene named \"" << printable(scene) << "\" in the content (scenes.json)\n";
    return kExitUsage;
  }
  if (scene != s->content().firstScene()) Dil::applyLanguageRule(s->engine());  // no menu before it to choose the language
  if (!s->engine().module<SceneLoader>().loadScene(scene)) return kExitUsage;
  if (!s->startRecording({{"scene", scene}}, "recording of kalkan play --scene " + scene))
    return s->finish(kExitUsage);
  LevelWatch watch(*s);
  // A series of screenshots, one every so many game seconds from the first frame on.
  std::unique_ptr<PictureWriter> pictures;
  if (options.screenshotEvery > 0) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshotDir, ec);
    pictures = drawing->pictureWriter();
  }
  double nextShot = 0;
  int shots = 0;
  bool shotFailed = false;
  auto afterFrame = [&] {
    watch.afterFrame();
    if (!pictures || shotFailed || s->gameTime() + 1e-9 < nextShot) return;
    char name[64];
    std::snprintf(name, sizeof name, "%s_%04d.png", scene.c_str(), ++shots);
    std::filesystem::path file = options.screenshotDir / name;
    std::string why;
    if (!pictures->write(s->engine(), file, 1, why)) {
      err << "kalkan: screenshot: " << why << "\n";
      shotFailed = true;
      return;
    }
    s->note("screenshot " + file.string());
    nextShot += options.screenshotEvery;
  };
  s->step();
  afterFrame();
  if (autopilot) {
    playLevel(*s, afterFrame, seconds);
  } else {
    double end = s->gameTime() + seconds - s->engine().options().frameStep * 0.5;
    while (s->gameTime() < end) {
      s->step();
      afterFrame();
    }
  }
  watch.tally();
  return s->finish(shotFailed ? kExitFailed : kExitOk);
}

int runWindowSession(const SessionOptions& options, const std::string& scene, const WindowOptions& window,
                     std::ostream& out, std::ostream& err) {
  WindowModule* drawing = requireWindowModule(err);
  if (!drawing) return kExitUsage;
  SessionOptions windowed = options;
  windowed.advertScreen = true;  // an advert shows its stand-in screen until closed
  int status = kExitUsage;
  auto s = GameSession::open(windowed, out, err, &status);
  if (!s) return status;  // 3 for a save folder another process holds, as every command
  std::string name = scene.empty() ? s->content().firstScene() : scene;
  if (!s->content().hasScene(name)) {
    err << "kalkan: no scene named \"" << name << "\" in the content (scenes.json)\n";
    return kExitUsage;
  }
  if (name != s->content().firstScene()) Dil::applyLanguageRule(s->engine());  // no menu before it to choose the language
  if (!s->engine().module<SceneLoader>().loadScene(name)) return kExitUsage;
  if (!s->startRecording({{"scene", name}}, scene.empty() ? "recording of kalkan --window"
                                                          : "recording of kalkan play --scene " + scene + " --window"))
    return s->finish(kExitUsage);
  int rc = drawing->runWindowed(*s, window, err);
  if (rc != 0) return rc;
  return s->finish(kExitOk, /*sayWhere=*/false);
}

// The string tables, complete in every language, and every term the content names.
static void validateLocalization(const std::filesystem::path& dir, const Content& content, LoadReport& report,
                          std::vector<std::string>& errors) {
  if (!std::filesystem::exists(dir / "localization")) return;
  StringTables tables = StringTables::load(dir / "localization", errors);
  tables.checkComplete(errors);
  checkLocalizedTerms(content, tables, report);
}

namespace {

// The scenes whose navigation surface names a pre-baked mesh file; the files named go
// into `files` when given.
std::vector<std::string> scenesWithBakedMesh(const Content& c, std::set<std::string>* files = nullptr) {
  std::vector<std::string> out;
  for (const auto& scene : c.sceneNames()) {
    LoadReport r;
    auto spec = c.loadScene(scene, r);
    if (!spec) continue;
    auto names = [files](auto&& self, const ObjectSpec& o) -> bool {
      bool found = false;
      for (const auto& comp : o.components)
        if (comp.type->name == "NavSurface" && comp.data.contains("bakedMesh")) {
          found = true;
          if (files && comp.data["bakedMesh"].is_string()) files->insert(comp.data["bakedMesh"].get<std::string>());
        }
      for (const auto& ch : o.children) found = self(self, ch) || found;
      return found;
    };
    bool any = false;
    for (const auto& o : spec->objects) any = names(names, o) || any;
    if (any) out.push_back(scene);
  }
  return out;
}

// Bakes each such scene's mesh afresh from its surfaces and walls; writes the file when
// `write`, else names every file that is missing or differs from the fresh bake.
void bakeMeshes(const std::shared_ptr<Content>& content, const TypeRegistry& types, bool write,
                std::vector<std::string>& problems, std::ostream& out) {
  for (const auto& scene : scenesWithBakedMesh(*content)) {
    EngineOptions o;
    o.echoLog = false;
    Engine engine(types, content, nullptr, o);
    if (!engine.module<SceneLoader>().loadScene(scene)) {
      problems.push_back("scenes/" + scene + ".json: cannot be loaded to bake its navigation mesh");
      continue;
    }
    engine.step();
    for (NavSurface* surface : engine.findAll<NavSurface>()) {
      if (surface->bakedMesh.empty()) continue;
      const std::filesystem::path file = content->dir() / "scenes" / surface->bakedMesh.name;
      const std::vector<unsigned char> fresh = NavWorld::of(engine).bakeFromScene().serialize();
      const std::string where = "scenes/" + scene + ".json, object " + surface->object().path() +
                                ", field \"bakedMesh\": ";
      if (write) {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(fresh.data()), static_cast<std::streamsize>(fresh.size()));
        if (!f) problems.push_back(where + "cannot write " + file.string());
        else out << "baked " << file.string() << " (" << fresh.size() << " bytes)\n";
        continue;
      }
      std::ifstream f(file, std::ios::binary);
      const std::vector<unsigned char> stored{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
      if (!f.is_open()) problems.push_back(where + file.string() + " is missing; run `kalkan content bake`");
      else if (stored != fresh)
        problems.push_back(where + file.string() + " is out of date with the scene; run `kalkan content bake`");
    }
  }
}

// The points the scene data sends agents to: a villager's target, a wanderer's
// destinations, a path's waypoints and a companion's start. One off the navigation surface
// is never reached: the agent stops at the nearest point of the surface, its arrival test
// never holds, and it stands there for good.
void checkAgentPoints(const std::shared_ptr<Content>& content, const TypeRegistry& types,
                      std::vector<std::string>& problems) {
  constexpr float kOffBy = 0.01f;  // metres across the ground
  auto text = [](const Vec3& p) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return std::string(b);
  };
  for (const auto& scene : content->sceneNames()) {
    LoadReport ignored;
    auto spec = content->loadScene(scene, ignored);
    if (!spec || !usesType(spec->objects, "NavSurface")) continue;
    EngineOptions o;
    o.echoLog = false;
    Engine engine(types, content, nullptr, o);
    if (!engine.module<SceneLoader>().loadScene(scene)) continue;  // the scene's own problems are reported already
    engine.step();
    // Doors open and walls break: a point is judged on the surface with every way open.
    for (NavObstacle* ob : engine.findAll<NavObstacle>(true)) ob->unblock();
    engine.step();
    NavWorld* nav = &NavWorld::of(engine);
    auto check = [&](const Vec3& p, const std::string& object, const std::string& field,
                     const std::string& point = "") {
      Vec3 near;
      const bool found = nav->nearestPoint(p, near);
      const float off = found ? Vec3{near.x - p.x, 0.0f, near.z - p.z}.magnitude() : 0.0f;
      if (found && off <= kOffBy) return;
      std::string line = "scenes/" + scene + ".json, object " + object + ", field \"" + field + "\"" +
                         (point.empty() ? "" : " (" + point + ")") + ": the point " +
                         text(p) + " an agent is sent to lies off the navigation surface";
      if (found) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", off);
        line += " (its nearest point " + text(near) + " is " + b + " m away)";
      }
      problems.push_back(line);
    };
    for (Halk* h : engine.findAll<Halk>(true)) check(h->Hedef, h->object().path(), "Hedef");
    for (Halk2* h : engine.findAll<Halk2>(true))
      if (SceneObject* set = h->destinationTransforms.get())
        for (std::size_t i = 0; i < set->childCount(); ++i)
          check(set->child(i)->position(), h->object().path(), "destinationTransforms", set->child(i)->path());
    for (PathMovement* m : engine.findAll<PathMovement>(true))
      for (std::size_t i = 0; i < m->pathTransforms.size(); ++i)
        if (SceneObject* point = m->pathTransforms[i].pathTransform.get())
          check(point->position(), m->object().path(), "pathTransforms[" + std::to_string(i) + "]", point->path());
    for (Companion* c : engine.findAll<Companion>(true)) check(c->object().position(), c->object().path(), "position");
  }
}

}  // namespace

int runBake(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  TypeRegistry types;
  registerAllTypes(types);
  LoadReport report;
  auto content = Content::open(dir, types, report);
  if (!report.ok()) {
    err << report.str();
    return 1;
  }
  std::vector<std::string> problems;
  bakeMeshes(content, types, true, problems, out);
  for (const auto& p : problems) err << p << "\n";
  return problems.empty() ? 0 : 1;
}

int runValidate(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  TypeRegistry types;
  registerAllTypes(types);
  LoadReport report;
  auto content = Content::open(dir, types, report);
  content->validateAll(report);
  // The routing table's scenes must be there wherever a scene routes through it.
  bool routes = false;
  for (const auto& name : content->sceneNames()) {
    LoadReport ignored;
    if (auto spec = content->loadScene(name, ignored)) routes = routes || usesType(spec->objects, "LoadScene");
  }
  if (routes)
    for (const auto& name : LoadScene::routedScenes())
      if (!content->hasScene(name))
        report.problems.push_back({"scenes.json", "", "LoadScene", "ChangeToScene",
                                   "the level routing loads \"" + name + "\", which is not in the list"});
  // A scene file the list does not name can never load: most likely a scene renamed or
  // dropped from the list by mistake.
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(dir / "scenes", ec)) {
    if (f.path().extension() != ".json" || content->hasScene(f.path().stem().string())) continue;
    report.problems.push_back({"scenes/" + f.path().filename().string(), "", "", "",
                               "a scene file that scenes.json does not name"});
  }
  // Likewise a baked mesh no scene names: left over from a level whose walls went.
  std::set<std::string> meshes;
  scenesWithBakedMesh(*content, &meshes);
  for (const auto& f : std::filesystem::directory_iterator(dir / "scenes", ec))
    if (f.path().extension() == ".navmesh" && !meshes.count(f.path().filename().string()))
      report.problems.push_back({"scenes/" + f.path().filename().string(), "", "", "",
                                 "a navigation mesh that no scene's surface names"});
  // The kit's item list is content too.
  std::vector<std::string> fileErrors;
  if (std::filesystem::exists(dir / "items.json")) ItemList::load(dir / "items.json", fileErrors);
  validateLocalization(dir, *content, report, fileErrors);
  // Pre-baked meshes must match what their scene bakes today.
  if (report.ok()) {
    bakeMeshes(content, types, false, fileErrors, out);
    checkAgentPoints(content, types, fileErrors);
  }
  for (const auto& w : report.warnings) err << "warning: " << printable(w.str()) << "\n";
  if (!report.ok() || !fileErrors.empty()) {
    for (const auto& p : report.problems) err << printable(p.str()) << "\n";
    for (const auto& e : fileErrors) err << printable(e) << "\n";  // each names the file already
    err << report.problems.size() + fileErrors.size() << " problem(s) in " << printable(dir.string()) << "\n";
    return kExitFailed;
  }
  out << "content ok in " << printable(dir.string()) << ": " << content->sceneNames().size() << " scenes, "
      << content->templateNames().size() << " templates, " << content->resourceNames().size() << " resources\n";
  return kExitOk;
}

}  // namespace kalkan
