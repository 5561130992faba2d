#include "app/Commands.h"

#include <ostream>

#include "app/Autopilot.h"
#include "flow/LoadingScreen.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

namespace {
void printSaveWhere(GameSession& s) {
  const auto& path = s.engine().store().databasePath();
  s.note(path.empty() ? std::string("save kept in memory") : "save at " + path.string());
}
}  // namespace

int runDefaultSession(const SessionOptions& options, std::ostream& out, std::ostream& err) {
  auto s = GameSession::open(options, out, err);
  if (!s) return 2;
  std::string first = s->content().firstScene();
  if (first.empty() || !s->engine().scenes().loadScene(first)) {
    err << "kalkan: the content has no scene to boot\n";
    return 2;
  }
  s->note("boot " + first);
  Engine& e = s->engine();
  auto inScene = [&](const char* name) { return [&e, name] { return e.scenes().activeSceneName() == name; }; };
  s->runFor(15.0, inScene("Menu"));
  if (e.scenes().activeSceneName() != "Menu") {
    err << "kalkan: the splash never reached the menu\n";
    return 1;
  }
  s->runFor(1.0);
  // Level 2 is locked on a fresh save: the grid refuses it.
  s->tap("Canvas/Grid/Level2");
  s->runFor(0.5);
  s->tap("Canvas/Grid/Level1");
  s->runFor(15.0, inScene("Level1"));
  s->runFor(15.0, [&] { return !LoadingScreen::instance || !LoadingScreen::instance->object().activeSelf(); });
  s->note("loading overlay gone");
  s->runFor(1.0);
  e.store().save();
  printSaveWhere(*s);
  return 0;
}

int runPlay(const SessionOptions& options, const std::string& scene, double seconds, bool autopilot, std::ostream& out,
            std::ostream& err) {
  auto s = GameSession::open(options, out, err);
  if (!s) return 2;
  if (!s->content().hasScene(scene)) {
    err << "kalkan: no scene named \"" << scene << "\" in the content (scenes.json)\n";
    return 2;
  }
  if (!s->engine().scenes().loadScene(scene)) return 2;
  if (autopilot) {
    // The autopilot reads what the last frame left and sets the inputs for the next.
    Autopilot pilot(s->engine());
    pilot.onActivity = [&s](const std::string& what) { s->note("autopilot " + what); };
    double end = s->gameTime() + seconds - s->engine().options().frameStep * 0.5;
    while (s->gameTime() < end) {
      pilot.update();
      s->step();
    }
    pilot.release();
  } else {
    s->runFor(seconds);
  }
  s->engine().store().save();
  printSaveWhere(*s);
  return 0;
}

int runValidate(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  TypeRegistry types;
  registerAllTypes(types);
  LoadReport report;
  auto content = Content::open(dir, types, report);
  content->validateAll(report);
  if (!report.ok()) {
    err << report.str();
    err << report.problems.size() << " problem(s) in " << dir.string() << "\n";
    return 1;
  }
  out << "content ok: " << content->sceneNames().size() << " scenes, " << content->templateNames().size()
      << " templates, " << content->resourceNames().size() << " resources\n";
  return 0;
}

}  // namespace kalkan
