#include "app/Commands.h"

#include <algorithm>
#include <ostream>

#include "app/Autopilot.h"
#include "app/LevelWatch.h"
#include "app/ShopPilot.h"
#include "flow/LoadScene.h"
#include "flow/Progress.h"
#include "flow/LoadingScreen.h"
#include "platform/kit/ItemList.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

namespace {

bool overlayGone() { return !LoadingScreen::instance || !LoadingScreen::instance->object().activeSelf(); }

// Plays the active level with the autopilot until the scene changes or time runs out.
void playLevel(GameSession& s, LevelWatch& watch, double seconds) {
  Engine& e = s.engine();
  const std::string scene = e.scenes().activeSceneName();
  Autopilot pilot(e);
  pilot.setGoal(levelGoal(e));
  pilot.onActivity = [&s](const std::string& what) { s.note("autopilot " + what); };
  double end = s.gameTime() + seconds;
  watch.afterFrame();  // the level as it stands before the first input: what fires then is seen
  while (s.gameTime() < end && e.scenes().activeSceneName() == scene) {
    pilot.update();
    s.step();
    watch.afterFrame();
  }
  pilot.release();
}

// A level of the content that can be played through: one with a capture zone, or a
// story level whose guide the autopilot can follow to its end.
bool isFullLevel(const Content& c, const std::string& scene) {
  LoadReport r;
  auto spec = c.loadScene(scene, r);
  if (!spec) return false;
  auto has = [](auto&& self, const ObjectSpec& o) -> bool {
    for (const auto& comp : o.components)
      if (comp.type->name == "CaptureSystem" || comp.type->name == "FollowSteahlt") return true;
    for (const auto& ch : o.children)
      if (self(self, ch)) return true;
    return false;
  };
  for (const auto& o : spec->objects)
    if (has(has, o)) return true;
  return false;
}

}  // namespace

int runDefaultSession(const SessionOptions& options, std::ostream& out, std::ostream& err) {
  int status = kExitOk;
  auto s = GameSession::open(options, out, err, &status);
  if (!s) return status;
  std::string first = s->content().firstScene();
  if (first.empty() || !s->engine().scenes().loadScene(first)) {
    err << "kalkan: the content has no scene to boot\n";
    return s->finish(kExitUsage);
  }
  s->note("boot " + first);
  Engine& e = s->engine();
  LevelWatch watch(*s);
  auto inScene = [&](const std::string& name) { return [&e, name] { return e.scenes().activeSceneName() == name; }; };
  s->runFor(15.0, inScene("Menu"));
  if (e.scenes().activeSceneName() != "Menu") {
    err << "kalkan: the splash never reached the menu\n";
    return s->finish(kExitFailed);
  }
  s->runFor(1.0, [&watch] {
    watch.afterFrame();
    return false;
  });

  // The first level not yet completed is the highest one unlocked.
  int level = watch.highestUnlocked();
  std::string name = levelKey(std::min(level, LoadScene::kLevels));
  if (!isFullLevel(s->content(), name)) {
    s->note(name + " is not built as a full level yet: playing Level1 again");
    name = "Level1";
  }
  s->note("gold " + std::to_string(watch.gold()) + ", highest unlocked " + levelKey(level));
  shopBeforeLevel(*s, watch);
  // A locked level shows what the grid does with it.
  if (level < LoadScene::kLevels) s->tap("Canvas/Grid/" + levelKey(level + 1));
  s->runFor(0.5);
  s->tap("Canvas/Grid/" + name);
  s->runFor(15.0, inScene(name));
  s->runFor(15.0, overlayGone);
  if (e.scenes().activeSceneName() != name) {
    err << "kalkan: " << name << " never loaded\n";
    return s->finish(kExitFailed);
  }
  if (!overlayGone()) {
    // Offline: the overlay holds the game at time scale 0 until the network returns.
    s->note("the device is offline: the game stands still behind the loading overlay");
    return s->finish(kExitOk);
  }
  s->note("loading overlay gone; the autopilot plays " + name);
  playLevel(*s, watch, 600.0);
  s->runFor(15.0, overlayGone);
  s->note("back in " + e.scenes().activeSceneName() + "; gold " + std::to_string(watch.gold()) + ", highest unlocked " +
          levelKey(watch.highestUnlocked()));
  return s->finish(kExitOk);
}

int runPlay(const SessionOptions& options, const std::string& scene, double seconds, bool autopilot, std::ostream& out,
            std::ostream& err) {
  int status = kExitOk;
  auto s = GameSession::open(options, out, err, &status);
  if (!s) return status;
  if (!s->content().hasScene(scene)) {
    err << "kalkan: no scene named \"" << printable(scene) << "\" in the content (scenes.json)\n";
    return kExitUsage;
  }
  if (!s->engine().scenes().loadScene(scene)) return kExitUsage;
  LevelWatch watch(*s);
  s->step();
  watch.afterFrame();
  if (autopilot) {
    playLevel(*s, watch, seconds);
  } else {
    double end = s->gameTime() + seconds - s->engine().options().frameStep * 0.5;
    while (s->gameTime() < end) {
      s->step();
      watch.afterFrame();
    }
  }
  watch.tally();
  return s->finish(kExitOk);
}

// The string tables, complete in every language, and every term the content names.
static void validateLocalization(const std::filesystem::path& dir, const Content& content, LoadReport& report,
                          std::vector<std::string>& errors) {
  if (!std::filesystem::exists(dir / "localization")) return;
  StringTables tables = StringTables::load(dir / "localization", errors);
  tables.checkComplete(errors);
  checkLocalizedTerms(content, tables, report);
}

int runValidate(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  TypeRegistry types;
  registerAllTypes(types);
  LoadReport report;
  auto content = Content::open(dir, types, report);
  content->validateAll(report);
  // The kit's item list is content too.
  std::vector<std::string> fileErrors;
  if (std::filesystem::exists(dir / "items.json")) ItemList::load(dir / "items.json", fileErrors);
  validateLocalization(dir, *content, report, fileErrors);
  if (!report.ok() || !fileErrors.empty()) {
    err << report.str();
    for (const auto& e : fileErrors) err << e << "\n";  // each names the file already
    err << report.problems.size() + fileErrors.size() << " problem(s) in " << dir.string() << "\n";
    return 1;
  }
  out << "content ok: " << content->sceneNames().size() << " scenes, " << content->templateNames().size()
      << " templates, " << content->resourceNames().size() << " resources\n";
  return 0;
}

}  // namespace kalkan
