#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/pilot/Autopilot.h"
#include "app/pilot/StoryWatch.h"

namespace kalkan {

class Engine;
class GameSession;

// An item's shown name in the run's language ("Sword 2" for sword 2's key), as the shop shows
// it; the key itself when the string tables have none.
std::string shownItemName(Engine& e, std::string_view key);

// Notes in the timeline what happens in a level as it happens: captures, kills,
// waves, the closing menus, analytics events, gold and unlocks. Reads the world after
// each frame; changes nothing.
class LevelWatch {
 public:
  explicit LevelWatch(GameSession& session);
  void afterFrame();
  // The mission texts as they show, the cutscene's start and end, and the language the
  // scene's language settings applied.
  void watchMissions();
  // Notes the tally of the tournament being played or just left, once.
  void tally();
  int gold() const;
  // The highest level whose key is 1 (level 1 when none is).
  int highestUnlocked() const;

 private:
  // Purchases and equipping in the shop, as the saved progress records them.
  void watchShop();
  // What the hero carries into the level, once the weapons are handed over.
  void watchEquipment();
  // The companions' kills and falls.
  void watchCompanions();
  void resetScene();

  GameSession& s_;
  std::string scene_;
  bool captured_ = false;
  int kills_ = -1;
  int wave_ = -1;
  float experience_ = -1;
  bool levelMenu_ = false;
  bool overMenu_ = false;
  std::size_t analytics_ = 0;
  int gold_ = 0;
  int unlocked_ = 1;
  std::string tally_;
  bool resultNoted_ = false;
  std::string missionText_;
  bool missionShown_ = false;
  int cutscenePhase_ = -1;
  std::string language_;
  std::map<std::string, int> shopKeys_;  // owned and selection keys, as last seen
  int draughts_ = -1;
  int arrows_ = -1;
  double sceneStart_ = 0;
  bool equipmentNoted_ = false;
  struct CompanionSeen {
    Ref<SceneObject> object;
    std::string name;
    int kills = 0;
  };
  std::vector<CompanionSeen> companions_;
  StoryWatch story_{s_};
};

}  // namespace kalkan
