/*
 * Turns what changes in a running level into timeline notes. Signals and the save store's version
 * only mark bits in look_; afterFrame takes the marked bits and calls the watch methods they stand
 * for, and each of those compares the game with the values it saw last and notes the difference. A
 * new scene name is handled before any of them runs, so the old tournament's tally is written and
 * the level's last-seen values are cleared first. The session must outlive this object, which
 * reads through it and unregisters from its engine.
 */
#include "app/pilot/LevelWatch.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/Game.h"
#include "platform/physics/BoxShape.h"
#include "encounters/CaptureSystem.h"
#include "flow/LoadScene.h"
#include "flow/Progress.h"
#include "missions/Mission.h"
#include "missions/MissionCamera.h"
#include "platform/services/Localization.h"
#include "settings/Dil.h"
#include "platform/load/SceneLoader.h"
#include "platform/services/Services.h"
#include "platform/store/SaveStore.h"
#include "progression/CanBari.h"
#include "progression/MoneyManager.h"
#include "encounters/Companion.h"
#include "platform/kit/HitBox.h"
#include "platform/kit/Horse.h"
#include "platform/kit/ItemManager.h"
#include "platform/kit/PlayerCharacter.h"
#include "progression/EnvanterSecim.h"
#include "progression/ArrowManager.h"
#include "progression/CanManager.h"
#include "progression/Silah.h"

namespace kalkan {

// Gold, unlocks, analytics events and the store version are taken as they stand, so only what
// changes after construction is noted. look_ starts at kAll, so the first frame reads every part.
LevelWatch::LevelWatch(GameSession& s) : s_(s) {
  gold_ = gold();
  unlocked_ = highestUnlocked();
  Engine& e = s_.engine();
  analytics_ = e.module<Services>().analytics().events().size();
  storeVersion_ = e.store().version();
  Signals& sig = e.signals();
  listeners_.push_back(sig.listen<StateChanged>([this](const StateChanged& c) { heard(c); }));
  // Objects coming, going, starting or switching on may bring anything into view.
  listeners_.push_back(sig.listen<Started>([this](const Started&) { look_ = kAll; }));
  listeners_.push_back(sig.listen<ActivityChanged>([this](const ActivityChanged&) { look_ = kAll; }));
  listeners_.push_back(sig.listen<ObjectGone>([this](const ObjectGone&) { look_ = kAll; }));
  // kAll matters here: afterFrame compares scene names only when every bit is set.
  listeners_.push_back(sig.listen<SceneActivated>([this](const SceneActivated&) { look_ = kAll; }));
}

LevelWatch::~LevelWatch() {
  // The listeners capture this, so a signal sent after destruction would otherwise call into a
  // dead object.
  for (int id : listeners_) s_.engine().signals().forget(id);
}

// Only marks bits and reads no game state, so several signals in one frame cost a single look. A
// source that matches no branch leaves look_ as it was.
void LevelWatch::heard(const StateChanged& e) {
  Component* c = e.source;
  if (dynamic_cast<CaptureSystem*>(c) || dynamic_cast<CanBari*>(c)) look_ |= kLevel;
  else if (dynamic_cast<Mission*>(c) || dynamic_cast<MissionCamera*>(c)) look_ |= kMissions;
  else if (dynamic_cast<Silah*>(c) || dynamic_cast<ItemManager*>(c)) look_ |= kEquipment;
  else if (dynamic_cast<HitBox*>(c)) look_ |= kCompanions;
  else if (story_.watches(*c)) look_ |= kStory;
}

int LevelWatch::gold() const { return s_.engine().protectedPrefs().getInt(MoneyManager::kKey); }

int LevelWatch::highestUnlocked() const {
  // The scan does not stop at a gap: with the keys of levels 2 and 4 set and 3 unset, the result
  // is 4.
  int best = 1;
  for (int n = 2; n <= LoadScene::kLevels + 1; ++n)
    if (isFlagSet(s_.engine().prefs(), levelKey(n))) best = n;
  return best;
}

void LevelWatch::afterFrame() {
  Engine& e = s_.engine();
  if (e.store().version() != storeVersion_) {
    storeVersion_ = e.store().version();
    look_ |= kShop | kProgress;
  }
  // The hero's kit is noted once the shield is on or the wait for it runs out.
  if (!equipmentNoted_ && !equipmentDeadline_ && e.clock().time() - sceneStart_ >= 3.0) {
    // None of the signals heard here tells of passing time, so this forces at most one look at the
    // kit per scene, at 3 seconds, when watchEquipment stops waiting.
    equipmentDeadline_ = true;
    look_ |= kEquipment;
  }
  const auto& events = e.module<Services>().analytics().events();
  if (look_ == 0 && analytics_ == events.size()) return;
  // Cleared before the watch methods run, so a bit set while they work is kept for the next frame.
  const unsigned look = std::exchange(look_, 0u);
  if ((look & kAll) == kAll && e.module<SceneLoader>().activeSceneName() != scene_) {
    tally();  // of the tournament just left
    scene_ = e.module<SceneLoader>().activeSceneName();
    captured_ = false;
    kills_ = wave_ = -1;
    experience_ = -1;
    levelMenu_ = overMenu_ = false;
    missionText_.clear();
    missionShown_ = false;
    cutscenePhase_ = -1;
    language_.clear();
    resetScene();
  }
  if (look & kMissions) watchMissions();
  if (look & kShop) watchShop();
  if (look & kEquipment) watchEquipment();
  if (look & kCompanions) watchCompanions();
  if (look & kStory) story_.afterFrame();
  if (look & kLevel) {
    // The zone goes first because watchReferee notes experience only once captured_ is set, so a
    // capture and its experience can appear in the same frame.
    watchZone();
    watchReferee();
  }
  for (; analytics_ < events.size(); ++analytics_)
    s_.note("analytics " + events[analytics_].name + " (" + events[analytics_].sink + ")");
  if (!(look & kProgress)) return;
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
  // An empty language_ means the scene's language has not been noted yet; a scene change empties
  // it again.
  if (Dil* dil = e.findFirst<Dil>(); dil && dil->started() && language_.empty()) {
    std::string shown;
    for (const auto& [name, marker] : {std::pair{"TR", &dil->TR}, {"EN", &dil->EN}, {"RU", &dil->RU},
                                       {"SP", &dil->SP}, {"AR", &dil->AR}, {"UR", &dil->UR}})
      if (SceneObject* m = marker->get(); m && m->ownActive()) shown += (shown.empty() ? "" : ",") + std::string(name);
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
  const bool shown = mission->Gorev->active();
  // A text is noted when it shows, once per change of text.
  if (shown && !text.empty() && text != missionText_)
    s_.note("mission " + std::to_string(std::min(mission->missionNumber(), Mission::kMissions)) + ": " + text);
  // Kept only while shown: a text set while the panel is hidden is noted when the panel appears,
  // and hiding and showing the same text adds nothing.
  if (shown) missionText_ = text;
  missionShown_ = shown;
}

void LevelWatch::watchZone() {
  CaptureSystem* zone = s_.engine().findFirst<CaptureSystem>();
  if (!zone) return;
  if (zone->isCaptured() && !captured_) {
    captured_ = true;
    s_.note("zone captured; soldiers left to beat: " + std::to_string(zone->getExperienceReq()));
  }
  if (zone->endless) {
    // The index counts from 0 and the note from 1: a move from index 0 to 1 reads "wave 2". The
    // first index seen is stored without a note.
    if (zone->endlessEnemyIndex != wave_) {
      if (wave_ >= 0) s_.note("wave " + std::to_string(zone->endlessEnemyIndex + 1));
      wave_ = zone->endlessEnemyIndex;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "tournament: %d kills, %.1f s, wave %d", zone->getKillCount(),
                  zone->getTimeCount(), zone->endlessEnemyIndex + 1);
    // Refreshed at each look but written only by tally(), which afterFrame calls after the scene
    // has changed, when the zone itself can no longer be asked.
    tally_ = buf;
    // The result panel, as the player reads it once the tournament is over.
    if (!resultNoted_)
      if (SceneObject* panel = zone->killCountText2 ? zone->killCountText2->object().parent() : nullptr;
          panel && panel->active()) {
        // Set before the parts are read, so the panel is noted once per scene even if none of its
        // texts is found.
        resultNoted_ = true;
        std::string line = "result:";
        for (const char* part : {"Title", "Kills", "Time"})
          if (SceneObject* o = panel->findChild(part))
            if (Text* t = o->component<Text>()) line += std::string(" ") + part + " \"" + t->text() + "\"";
        s_.note(line);
      }
    if (zone->getKillCount() != kills_) {
      kills_ = zone->getKillCount();
      if (kills_ > 0 && kills_ % 5 == 0) s_.note("kills " + std::to_string(kills_));
    }
  }
}

void LevelWatch::watchReferee() {
  CanBari* referee = s_.engine().findFirst<CanBari>();
  if (!referee) return;
  // Changes before the capture are left unrecorded, so the first look after it notes the value
  // reached by then.
  if (captured_ && CanBari::experience != experience_) {
    experience_ = CanBari::experience;
    char buf[64];
    std::snprintf(buf, sizeof buf, "experience %g of %g", experience_, referee->experienceBase);
    s_.note(buf);
  }
  bool level = referee->LevelMenu && referee->LevelMenu->active();
  bool over = referee->OverMenu && referee->OverMenu->active();
  if (level && !levelMenu_) s_.note("level menu opens");
  if (over && !overMenu_) s_.note("game-over menu opens");
  // Stored at every look, for closed menus too, so a menu that opens again is noted again.
  levelMenu_ = level;
  overMenu_ = over;
}

// Called when the scene name changes, before any watch method: companions still listed from the
// old scene are dropped here and not reported as fallen.
void LevelWatch::resetScene() {
  sceneStart_ = s_.engine().clock().time();
  equipmentNoted_ = false;
  equipmentDeadline_ = false;
  resultNoted_ = false;
  companions_.clear();
  story_.reset();
}

std::string shownItemName(Engine& e, std::string_view key) {
  const Localization& l = Localization::of(e);
  if (const StringTables::Table* t = l.tables().table(l.currentLanguage()))
    if (auto it = t->strings.find("Item/" + std::string(key)); it != t->strings.end()) return it->second;
  return std::string(key);
}

void LevelWatch::watchShop() {
  Engine& e = s_.engine();
  EnvanterSecim* shop = e.findFirst<EnvanterSecim>();
  if (!shop || !shop->started()) {
    // Forgets the last-seen values along with the shop, so purchases are only judged within one
    // visit.
    shopKeys_.clear();
    draughts_ = arrows_ = -1;
    return;
  }
  Prefs& prefs = e.prefs();
  // An empty map means the first look of a visit: values are stored without notes, or goods
  // already owned would be reported as bought.
  const bool first = shopKeys_.empty();
  for (const auto& item : EnvanterSecim::items()) {
    if (item.ownedKey && item.price > 0) {
      int now = prefs.getInt(item.ownedKey);
      int& seen = shopKeys_[item.ownedKey];
      if (!first && now == 1 && seen != 1)
        s_.note("shop: bought " + shownItemName(e, item.name) + " for " + std::to_string(item.price) + " gold");
      seen = now;
    }
    const std::vector<const char*> group = EnvanterSecim::groupOf(item.kind);
    const bool chosenKey = item.kind == EnvanterSecim::Kind::Wolf || !group.empty();
    if (chosenKey) {
      int now = prefs.getInt(item.name);
      int& seen = shopKeys_[item.name];
      if (!first && now == 1 && seen != 1) s_.note("shop: equipped " + shownItemName(e, item.name));
      seen = now;
    }
  }
  int draughts = prefs.getInt(CanManager::kKey);
  int arrows = e.protectedPrefs().getInt(ArrowManager::kKey);
  // -1 marks a count not read yet. A fall is stored silently: arrows going from 12 to 9 to 19 give
  // one note of 10 arrows.
  if (draughts_ >= 0 && draughts > draughts_) s_.note("shop: bought a healing draught");
  if (arrows_ >= 0 && arrows > arrows_) s_.note("shop: bought " + std::to_string(arrows - arrows_) + " arrows");
  draughts_ = draughts;
  arrows_ = arrows;
}

void LevelWatch::watchEquipment() {
  Engine& e = s_.engine();
  if (equipmentNoted_) return;
  Silah* weapons = e.findFirst<Silah>();
  PlayerCharacter* hero = e.findFirst<PlayerCharacter>();
  ItemManager* items = hero ? hero->items() : nullptr;
  if (!weapons || !items) return;
  // The shield follows the sword by half a second; give up waiting after a few seconds.
  bool ready = weapons->swordInHand() && items->equippedId(ItemManager::kShieldArea) >= 0;
  // Before 3 seconds an incomplete kit is left for a later signal or the forced look in
  // afterFrame; from then on it is noted as it stands, with "none" for an empty area.
  if (!ready && e.clock().time() - sceneStart_ < 3.0) return;
  equipmentNoted_ = true;
  std::string text = "carried into " + scene_ + ":";
  auto area = [&](int a, const char* what) {
    const ItemManager::Item* it = items->equipped(a);
    const char* key = it ? Silah::keyOfId(it->def.id) : nullptr;
    const std::string name = !it ? "" : key ? shownItemName(e, key) : it->def.name;
    text += std::string(" ") + what + " " + (it ? name + " (" + std::to_string(it->def.id) + ")" : "none");
  };
  area(ItemManager::kWeaponArea, "in hand");
  text += ";";
  area(ItemManager::kShieldArea, "shield");
  text += "; bow " + std::to_string(weapons->getYayId()) + "; held";
  for (const auto& it : items->items()) text += " " + std::to_string(it.def.id);
  s_.note(text);
}

void LevelWatch::watchCompanions() {
  Engine& e = s_.engine();
  for (Companion* c : e.findAll<Companion>()) {
    bool known = false;
    for (const auto& seen : companions_) known = known || seen.object == &c->object();
    if (!known) companions_.push_back({&c->object(), c->object().name(), 0});
  }
  for (auto& seen : companions_) {
    // An empty name marks a fall already noted.
    if (seen.name.empty()) continue;
    SceneObject* o = seen.object.get();
    if (!o) {
      // The object is gone, so the note uses the name and kill count copied at earlier looks.
      s_.note("companion " + seen.name + " fell, after " + std::to_string(seen.kills) + " kill(s)");
      seen.name.clear();
      continue;
    }
    HitBox* box = o->component<HitBox>();
    int kills = box ? box->kills() : 0;
    if (kills > seen.kills) s_.note("companion " + seen.name + " kills an enemy (" + std::to_string(kills) + " so far)");
    seen.kills = kills;
  }
}

void LevelWatch::tally() {
  if (tally_.empty()) return;
  s_.note(tally_);
  // Emptying the text makes a second call silent until watchZone fills it again.
  tally_.clear();
}

}  // namespace kalkan
