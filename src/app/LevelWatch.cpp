/*
 * Notes in the session's timeline what has changed in the game since the last frame, so a headless
 * run can be followed as text. afterFrame() deals with a scene change first, putting the per-scene
 * memory back to "not seen yet", and then compares missions, zone, menus, analytics, gold and
 * unlocked levels with the remembered values. levelGoal() reads the same scene objects, but to
 * work out what the autopilot should aim for.
 */
#include "app/LevelWatch.h"

#include <cstdio>

#include "app/Game.h"
#include "encounters/CaptureSystem.h"
#include "flow/LoadScene.h"
#include "flow/Progress.h"
#include "missions/Mission.h"
#include "missions/MissionCamera.h"
#include "platform/services/Localization.h"
#include "settings/Dil.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "progression/CanBari.h"
#include "progression/CanManager.h"

namespace kalkan {

// These are the baselines: gold, levels and events that exist before the first frame are not
// reported as changes.
LevelWatch::LevelWatch(GameSession& s) : s_(s) {
  gold_ = gold();
  unlocked_ = highestUnlocked();
  analytics_ = s_.engine().services().analytics().events().size();
}

int LevelWatch::gold() const { return s_.engine().protectedPrefs().getInt("CurrentMoney"); }

// Level 1 needs no flag. The highest flag wins even over a gap: with levels 2 and 4 flagged and 3
// not, the result is 4.
int LevelWatch::highestUnlocked() const {
  int best = 1;
  for (int n = 2; n <= LoadScene::kLevels + 1; ++n)
    if (isFlagSet(s_.engine().prefs(), levelKey(n))) best = n;
  return best;
}

void LevelWatch::afterFrame() {
  Engine& e = s_.engine();
  if (e.scenes().activeSceneName() != scene_) {
    // tally_ is text made in earlier frames, so it can be noted although the zone it describes is
    // gone.
    tally();  // of the tournament just left
    scene_ = e.scenes().activeSceneName();
    captured_ = false;
    kills_ = wave_ = -1;
    experience_ = -1;
    levelMenu_ = overMenu_ = false;
    missionText_.clear();
    missionShown_ = false;
    cutscenePhase_ = -1;
    language_.clear();
  }
  watchMissions();
  if (CaptureSystem* zone = e.findFirst<CaptureSystem>()) {
    if (zone->isCaptured() && !captured_) {
      captured_ = true;
      s_.note("zone captured; soldiers left to beat: " + std::to_string(zone->getExperienceReq()));
    }
    if (zone->endless) {
      // After a scene change wave_ is -1, so the first wave is stored silently; a step from index
      // 0 to 1 then notes "wave 2".
      if (zone->endlessEnemyIndex != wave_) {
        if (wave_ >= 0) s_.note("wave " + std::to_string(zone->endlessEnemyIndex + 1));
        wave_ = zone->endlessEnemyIndex;
      }
      char buf[128];
      std::snprintf(buf, sizeof buf, "tournament: %d kills, %.1f s, wave %d", zone->getKillCount(),
                    zone->getTimeCount(), zone->endlessEnemyIndex + 1);
      tally_ = buf;
      if (zone->getKillCount() != kills_) {
        kills_ = zone->getKillCount();
        if (kills_ > 0 && kills_ % 5 == 0) s_.note("kills " + std::to_string(kills_));
      }
    }
  }
  if (CanBari* referee = e.findFirst<CanBari>()) {
    // Held back until the zone is captured. experience is static and can carry over from an
    // earlier scene, so the -1 set on a scene change makes the first reading count as new.
    if (captured_ && CanBari::experience != experience_) {
      experience_ = CanBari::experience;
      char buf[64];
      std::snprintf(buf, sizeof buf, "experience %g of %g", experience_, referee->experienceBase);
      s_.note(buf);
    }
    bool level = referee->LevelMenu && referee->LevelMenu->activeInHierarchy();
    bool over = referee->OverMenu && referee->OverMenu->activeInHierarchy();
    if (level && !levelMenu_) s_.note("level menu opens");
    if (over && !overMenu_) s_.note("game-over menu opens");
    levelMenu_ = level;
    overMenu_ = over;
  }
  const auto& events = e.services().analytics().events();
  // analytics_ is the index of the first event not yet noted, so several events in one frame are
  // all caught.
  for (; analytics_ < events.size(); ++analytics_)
    s_.note("analytics " + events[analytics_].name + " (" + events[analytics_].sink + ")");
  int g = gold();
  if (g != gold_) {
    s_.note("gold " + std::to_string(gold_) + " -> " + std::to_string(g));
    gold_ = g;
  }
  int u = highestUnlocked();
  if (u != unlocked_) {
    s_.note("unlocked " + levelKey(u));
    unlocked_ = u;
  }
}

void LevelWatch::watchMissions() {
  Engine& e = s_.engine();
  // language_ doubles as the "already noted" mark: a scene change empties it and this block fills
  // it, once Dil has started.
  if (Dil* dil = e.findFirst<Dil>(); dil && dil->started() && language_.empty()) {
    std::string shown;
    for (const auto& [name, marker] : {std::pair{"TR", &dil->TR}, {"EN", &dil->EN}, {"RU", &dil->RU},
                                       {"SP", &dil->SP}, {"AR", &dil->AR}, {"UR", &dil->UR}})
      if (SceneObject* m = marker->get(); m && m->activeSelf()) shown += (shown.empty() ? "" : ",") + std::string(name);
    language_ = std::string(languageName(Localization::of(e).currentLanguage()));
    s_.note("language " + language_ + "; marker " + (shown.empty() ? std::string("none") : shown));
  }
  if (MissionCamera* cam = e.findFirst<MissionCamera>(true)) {
    const int phase = static_cast<int>(cam->phase());
    if (phase != cutscenePhase_) {
      if (cam->phase() == MissionCamera::Phase::BlackingOut) s_.note("cutscene starts");
      if (cam->phase() == MissionCamera::Phase::Finished) s_.note("cutscene ends");
      cutscenePhase_ = phase;
    }
  }
  Mission* mission = e.findFirst<Mission>();
  if (!mission || !mission->GorevText || !mission->Gorev) return;
  const std::string& text = mission->GorevText->text();
  const bool shown = mission->Gorev->activeInHierarchy();
  // A text is noted when it shows, once per change of text.
  if (shown && (!missionShown_ || text != missionText_) && !text.empty() && text != missionText_)
    s_.note("mission " + std::to_string(std::min(mission->missionNumber(), Mission::kMissions)) + ": " + text);
  // Remembered only while shown: a text that changes while hidden is noted when it appears, and
  // the same text shown again is not.
  if (shown) missionText_ = text;
  missionShown_ = shown;
}

void LevelWatch::tally() {
  if (tally_.empty()) return;
  s_.note(tally_);
  tally_.clear();
}

AutopilotGoal levelGoal(Engine& e) {
  AutopilotGoal g;
  if (CaptureSystem* zone = e.findFirst<CaptureSystem>()) {
    // Hold the zone: fight what comes close rather than chase soldiers out of it.
    g.walkToObject = zone->object().path();
    g.engageDistance = 5.0f;
  }
  if (CanBari* referee = e.findFirst<CanBari>()) {
    for (const Ref<SceneObject>* menu : {&referee->LevelMenu, &referee->OverMenu})
      if (SceneObject* m = menu->get())
        if (SceneObject* b = m->findChild("Menu")) g.menuButtons.push_back(b->path());
  }
  // Drinks through the on-screen drink button, while the counter shows a draught left.
  if (CanManager* draughts = e.findFirst<CanManager>()) {
    if (SceneObject* drink = draughts->object().findChild("Drink")) g.healTap = drink->path();
    // Looks the manager up on each call, because a pointer captured here would dangle once that
    // object is destroyed.
    g.canHeal = [](Engine& en) {
      CanManager* c = en.findFirst<CanManager>();
      return c && c->currentCan.get() >= 1;
    };
  }
  return g;
}

}  // namespace kalkan
