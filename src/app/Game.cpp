/*
 * Sets up one run of the game and carries it frame by frame to an exit status. open() turns the
 * options into content, then a save store, then an engine, and gives back a session or null with a
 * status. step() advances one frame and runFor() loops over it, while the engine's and the store's
 * log lines are routed into note(), which writes the timeline. finish() ends the recording, closes
 * the store and settles the status; kill() abandons the store instead.
 */
#include "app/Game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "app/pilot/Autopilot.h"
#include "app/pilot/LevelGoal.h"
#include "app/scenario/Fingerprint.h"
#include "app/WindowModule.h"
#include "app/scenario/Recorder.h"
#include "encounters/EncounterTypes.h"
#include "flow/FlowTypes.h"
#include "missions/MissionTypes.h"
#include "platform/PlatformTypes.h"
#include "progression/ProgressionTypes.h"
#include "settings/SettingsTypes.h"
#include "platform/load/SceneLoader.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/scene/Screen.h"

namespace kalkan {

void registerAllTypes(TypeRegistry& r) {
  registerPlatformTypes(r);
  registerGameTypes(r);
}

void registerGameTypes(TypeRegistry& r) {
  registerFlowTypes(r);
  registerProgressionTypes(r);
  registerEncounterTypes(r);
  registerMissionTypes(r);
  registerSettingsTypes(r);
}

// The static's initializer runs once per process, however often this is called. The registry dies
// with the lambda, so only what registration leaves outside it remains.
void describeAllTypes() {
  static const bool described = [] {
    TypeRegistry r;
    registerAllTypes(r);
    return true;
  }();
  (void)described;
}

std::filesystem::path defaultContentDir() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("KALKAN_CONTENT"); env && *env) return env;
  return std::filesystem::path(KALKAN_SOURCE_DIR) / "content";
}

// Returns null on failure, with the reason on err and the status in *status. A caller that passes
// no status pointer still gets the message.
std::unique_ptr<GameSession> GameSession::open(const SessionOptions& o, std::ostream& out, std::ostream& err,
                                               int* status) {
  int ignored = 0;
  int& st = status ? *status : ignored;
  // Failure is assumed until the last step, so an early return reports a usage error unless its
  // branch sets something else.
  st = kExitUsage;
  std::unique_ptr<GameSession> s(new GameSession(out));
  s->options_ = o;
  // The first fingerprint falls one interval in, not at time zero.
  s->nextFingerprint_ = o.fingerprintEvery;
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
  if (o.loadSeconds) eo.backgroundLoadSeconds = *o.loadSeconds;
  if (o.maxObjects) eo.maxObjects = *o.maxObjects;
  s->quiet_ = o.quiet;
  // Parsed before the save is opened, so an unknown language ends the run without touching the
  // folder. It is applied further down, once there is an engine to take it.
  std::optional<SystemLanguage> language;
  if (!o.language.empty()) {
    language = parseSystemLanguage(o.language);
    if (!language) {
      err << "kalkan: unknown language \"" << o.language << "\" (use a language code such as tr, en, ar, ru, es, de or ur, a language name, or unknown)\n";
      return nullptr;
    }
  }
  // The save is opened here, not by the engine, so that what opening it says reaches the
  // timeline, and a folder another process holds stops the run before it starts.
  s->storeLog_.setEcho(false);
  s->store_ = o.saveDir.empty() ? SaveStore::inMemory(s->storeLog_)
                                : SaveStore::openFolder(o.saveDir, s->storeLog_, o.waitSeconds);
  if (s->store_->trouble() == SaveStore::Trouble::Locked) {
    // Nothing runs: the one line says who holds the save and how the run ends.
    err << "kalkan: the saved progress in " << printable(o.saveDir.string()) << " is in use by "
        << (s->store_->lockHolder() ? "process " + std::to_string(s->store_->lockHolder()) : std::string("another process"))
        << "; stopping with status " << kExitSaveLost << " (pass --wait SECONDS to wait for it)\n";
    st = kExitSaveLost;
    return nullptr;
  }
  s->engine_ = std::make_unique<Engine>(s->types_, s->content_, s->store_.get(), eo);
  SystemInfo& sys = s->engine_->module<Services>().system();
  if (language) sys.setLanguage(*language);
  if (o.memoryMb) sys.setMemoryMb(*o.memoryMb);
  sys.setOnline(!o.offline);
  AdvertViewer viewer = AdvertViewer::Watch;
  if (!advertViewerFrom(o.adverts, viewer)) {
    err << "kalkan: --adverts takes watch, skip or none, not " << printable(o.adverts) << "\n";
    st = kExitUsage;
    return nullptr;
  }
  s->engine_->module<Services>().ads().setViewer(viewer);
  s->engine_->module<Services>().ads().setDailyCap(o.advertCap);
  s->engine_->module<Services>().ads().setStandIn(o.advertScreen);
  if (!o.saveDir.empty()) {
    s->engine_->module<Services>().analytics().setFile(o.saveDir / "analytics.jsonl");
    s->engine_->module<Services>().screenshots().setFolder(o.saveDir / "screenshots");
  }
  // The game's screenshots are the scene picture, drawn at the size asked for by the
  // window module, opened (and its fonts) at the first one.
  Engine* engine = s->engine_.get();
  s->engine_->module<Services>().screenshots().setPainter(
      [engine, pictures = std::shared_ptr<PictureWriter>()](const std::filesystem::path& file, int sizeFactor) mutable {
        std::string why;
        if (!pictures) {
          WindowModule* drawing = windowModule(why);
          if (!drawing) {
            // pictures stays empty on this path, so the next screenshot tries to load the module
            // again.
            engine->log().warning("screenshot " + file.string() + ": the window module did not load (" + why + ")");
            return false;
          }
          pictures = drawing->pictureWriter();
        }
        if (!pictures->write(*engine, file, sizeFactor, why)) engine->log().warning("screenshot " + file.string() + ": " + why);
        return why.empty();
      });
  GameSession* raw = s.get();
  s->engine_->log().setSink([raw](const Log::Line& l) {
    const char* kind = l.level == LogLevel::Error ? "error: " : l.level == LogLevel::Warning ? "warning: " : "";
    // Quiet drops only the info lines; warnings and errors still reach the timeline.
    if (!raw->quiet_ || l.level != LogLevel::Info) raw->note(std::string("log ") + kind + l.text);
  });
  // The store's lines join the game's log: first what opening it said, then all later ones.
  for (const auto& l : s->storeLog_.lines()) s->engine_->log().write(l.level, l.text);
  // Set after the replay above, so no line is written twice.
  s->storeLog_.setSink([raw](const Log::Line& l) {
    // The destructor's engine_.reset() nulls the pointer before the engine is torn down, so store
    // lines written during that teardown are dropped here.
    if (raw->engine_) raw->engine_->log().write(l.level, l.text);
  });
  st = kExitOk;
  return s;
}

GameSession::GameSession(std::ostream& out) : out_(out) {}

GameSession::~GameSession() {
  recorder_.reset();
  // The engine's teardown may still log; the sinks must not outlive us.
  if (engine_) engine_->log().setSink({});
  // The engine was given a bare pointer to the store, so it must go while store_ is still alive.
  engine_.reset();
  storeLog_.setSink({});
}

// True also when no recording was asked for or one is already running; false means only that the
// file cannot be written.
bool GameSession::startRecording(const Json& scene, const std::string& title) {
  if (options_.recordFile.empty() || recorder_) return true;
  // Opening with trunc creates or empties the file, so a bad path is told at the start and not
  // after the whole run.
  if (!std::ofstream(options_.recordFile, std::ios::binary | std::ios::trunc)) {
    note("recording: cannot write " + options_.recordFile.string());
    return false;
  }
  recorder_ = std::make_unique<Recorder>(*this, options_.recordFile, title);
  recorder_->start(scene, options_.seed);
  return true;
}

void GameSession::endRecording(bool killed) {
  if (!recorder_ || !recorder_->started()) return;
  std::string why;
  if (recorder_->finish(killed, why)) {
    note("recording written to " + recorder_->file().string());
  } else {
    note("recording: " + why);
    // Remembered rather than returned, so that finish() can turn an otherwise good status into a
    // failure.
    recordFailed_ = true;
  }
}

// A lost save outranks the status passed in: kExitSaveLost replaces even a failure.
int GameSession::finish(int status, bool sayWhere) {
  endRecording(false);
  if (recordFailed_ && status == kExitOk) status = kExitFailed;
  const bool wanted = !store_->folder().empty();
  const bool onDisk = store_->persistent();
  const bool saved = store_->close();
  // With no save folder there was nothing to keep, so the result of close() does not change the
  // status.
  if (!wanted) {
    if (sayWhere) note("save kept in memory");
    return status;
  }
  if (!onDisk) {
    note("the progress of this run is not on disk: the save in " + store_->folder().string() +
         " could not be used");
    return kExitSaveLost;
  }
  if (!saved) {
    note("the progress since the last good save is not on disk (" + store_->saveProblem() + ")");
    return kExitSaveLost;
  }
  if (sayWhere) note("save at " + store_->databasePath().string());
  return status;
}

void GameSession::kill() {
  dropAutopilot();  // what is written ends at the crash
  store_->abandon();
  note("killed: no closing save");
  endRecording(true);
}

// The stamp is game time, padded to eight characters: 3.5 s prints as "[    3.50s] ".
void GameSession::note(const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%8.2fs] ", gameTime());
  out_ << stamp << printable(text) << "\n";
}

// Null both when nothing is found at the path and when the object there has no Button.
Button* buttonAt(Engine& engine, const std::string& path) {
  SceneObject* o = engine.findAny(path);
  return o ? o->component<Button>() : nullptr;
}

bool GameSession::tap(const std::string& path) {
  note("tap " + path);
  Button* b = buttonAt(*engine_, path);
  // A missing button skips the tap and carries on with a default result, so both cases share the
  // lines below.
  TapResult r = b ? tapWidget(*engine_, b->object()) : TapResult{};
  if (!r.coveredBy.empty()) note("tap " + path + ": refused, covered by " + r.coveredBy);
  else if (!r.took) note("tap " + path + ": no button takes it");
  return r.took;
}

void GameSession::step() {
  if (recorder_) recorder_->beforeFrame();
  engine_->step();
  if (recorder_) recorder_->afterFrame();

  const std::string& scene = engine_->module<SceneLoader>().activeSceneName();
  // Compared after the frame, so if the scene changes twice within one frame only the last is
  // noted.
  if (scene != lastScene_) {
    lastScene_ = scene;
    note("scene " + scene);
  }
  // The small slack counts a mark as reached when summed frame times land a hair below it. The
  // loop below then skips every mark already passed: with a 0.01 s interval and 1/60 s frames from
  // zero, the second frame passes 0.02 and 0.03 but takes one fingerprint.
  if (options_.fingerprintEvery > 0 && gameTime() + 1e-9 >= nextFingerprint_) {
    const StateFingerprint fp = takeFingerprint(*engine_);
    note("fingerprint " + fp.hex() + " (" + std::to_string(fp.objects.size() - 1) + " objects)");
    while (nextFingerprint_ <= gameTime() + 1e-9) nextFingerprint_ += options_.fingerprintEvery;
  }
}

// The condition is asked before each frame, so one that already holds runs no frame at all.
void GameSession::runFor(double seconds, const std::function<bool()>& until) {
  // Half a frame is taken off so that rounding cannot add an extra one. For 1 s at 1/60 s from
  // zero, the end is about 0.9917: frame 59 stops at 0.9833 and goes on, frame 60 reaches 1.0 and
  // ends the loop.
  double end = gameTime() + seconds - engine_->options().frameStep * 0.5;
  while (gameTime() < end) {
    if (until && until()) return;
    step();
  }
}

void GameSession::setAutopilot(bool on) {
  // Asking for the state it is already in does nothing, so the recording gets an entry only for a
  // real switch.
  if (on == (pilot_ != nullptr)) return;
  if (on) {
    pilot_ = std::make_unique<Autopilot>(*engine_);
    // Forgetting the scene makes the next drivePilot() treat the current one as new and set its
    // goal.
    pilotScene_.clear();
    pilot_->onActivity = [this](const std::string& what) { note("autopilot " + what); };
  } else {
    pilot_->release();
    pilot_.reset();
  }
  if (recorder_) recorder_->record(AutopilotSwitched{on});
}

// Unlike the autopilot switch, every call is recorded, even one that changes nothing.
void GameSession::setOnline(bool on) {
  engine_->module<Services>().system().setOnline(on);
  if (recorder_) recorder_->record(NetworkSwitched{on});
}

// Leaves no entry in the recording, unlike setAutopilot(false), and does nothing when no pilot is
// on.
void GameSession::dropAutopilot() {
  if (pilot_) pilot_->release();
  pilot_.reset();
}

// step() does not call this, so whoever runs the frames must call it for each frame the pilot
// should act on.
void GameSession::drivePilot() {
  if (!pilot_) return;
  const std::string& scene = engine_->module<SceneLoader>().activeSceneName();
  // The goal is read again only when the scene's name changes; loading the same scene again
  // between two calls keeps the old goal.
  if (pilotScene_ != scene) {
    pilotScene_ = scene;
    pilot_->release();
    pilot_->setGoal(levelGoal(*engine_));
  }
  pilot_->update();
}

}  // namespace kalkan
