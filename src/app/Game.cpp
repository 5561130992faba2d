#include "app/Game.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "encounters/EncounterTypes.h"
#include "flow/FlowTypes.h"
#include "missions/MissionTypes.h"
#include "platform/PlatformTypes.h"
#include "progression/ProgressionTypes.h"
#include "settings/SettingsTypes.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"

namespace kalkan {

void registerAllTypes(TypeRegistry& r) {
  registerPlatformTypes(r);
  registerFlowTypes(r);
  registerProgressionTypes(r);
  registerEncounterTypes(r);
  registerMissionTypes(r);
  registerSettingsTypes(r);
}

std::filesystem::path defaultContentDir() {
  if (const char* env = std::getenv("KALKAN_CONTENT"); env && *env) return env;
  return std::filesystem::path(KALKAN_SOURCE_DIR) / "content";
}

std::unique_ptr<GameSession> GameSession::open(const SessionOptions& o, std::ostream& out, std::ostream& err) {
  std::unique_ptr<GameSession> s(new GameSession(out));
  registerAllTypes(s->types_);
  LoadReport report;
  s->content_ = Content::open(o.contentDir.empty() ? defaultContentDir() : o.contentDir, s->types_, report);
  if (!report.ok()) {
    err << "kalkan: the content has problems:\n" << report.str();
    return nullptr;
  }
  EngineOptions eo;
  eo.seed = o.seed;
  eo.frameStep = o.frameStep;
  eo.echoLog = false;  // the timeline shows the log
  eo.saveDir = o.saveDir;
  s->quiet_ = o.quiet;
  std::optional<SystemLanguage> language;
  if (!o.language.empty()) {
    language = parseSystemLanguage(o.language);
    if (!language) {
      err << "kalkan: unknown language \"" << o.language << "\" (use a language code such as tr, en, ar, ru, es, de or ur, a language name, or unknown)\n";
      return nullptr;
    }
  }
  s->engine_ = std::make_unique<Engine>(s->types_, s->content_, nullptr, eo);
  SystemInfo& sys = s->engine_->services().system();
  if (language) sys.setLanguage(*language);
  if (o.memoryMb) sys.setMemoryMb(*o.memoryMb);
  sys.setOnline(!o.offline);
  if (!o.saveDir.empty()) {
    s->engine_->services().analytics().setFile(o.saveDir / "analytics.jsonl");
    s->engine_->services().screenshots().setFolder(o.saveDir / "screenshots");
  }
  GameSession* raw = s.get();
  s->engine_->log().setSink([raw](const Log::Line& l) {
    const char* kind = l.level == LogLevel::Error ? "error: " : l.level == LogLevel::Warning ? "warning: " : "";
    if (!raw->quiet_ || l.level != LogLevel::Info) raw->note(std::string("log ") + kind + l.text);
  });
  return s;
}

GameSession::~GameSession() {
  // The engine's teardown may still log; the sink must not outlive us.
  if (engine_) engine_->log().setSink({});
}

void GameSession::note(const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%8.2fs] ", gameTime());
  out_ << stamp << text << "\n";
}

Button* buttonAt(Engine& engine, const std::string& path) {
  SceneObject* o = engine.findByPath(path);
  return o ? o->getComponent<Button>() : nullptr;
}

bool GameSession::tap(const std::string& path) {
  Button* b = buttonAt(*engine_, path);
  note("tap " + path);
  bool took = b && b->click();
  if (!took) note("tap " + path + ": no button takes it");
  return took;
}

void GameSession::step() {
  engine_->step();
  const std::string& scene = engine_->scenes().activeSceneName();
  if (scene != lastScene_) {
    lastScene_ = scene;
    note("scene " + scene);
  }
}

void GameSession::runFor(double seconds, const std::function<bool()>& until) {
  double end = gameTime() + seconds - engine_->options().frameStep * 0.5;
  while (gameTime() < end) {
    if (until && until()) return;
    step();
  }
}

}  // namespace kalkan
