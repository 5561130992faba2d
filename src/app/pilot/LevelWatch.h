#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/pilot/Autopilot.h"
#include "app/pilot/StoryWatch.h"
#include "platform/scene/Signals.h"

namespace kalkan {

class Engine;
class GameSession;

// An item's shown name in the run's language ("Sword 2" for sword 2's key), as the shop shows
// it; the key itself when the string tables have none.
std::string shownItemName(Engine& e, std::string_view key);

// Notes in the timeline what happens in a level as it happens: captures, kills,
// waves, the closing menus, analytics events, gold and unlocks. Learns what to look at
// from the engine's signals and the saved progress's version, and after each frame reads
// only that, so a frame in which nothing happened costs it nothing; changes nothing.
class LevelWatch {
 public:
  explicit LevelWatch(GameSession& session);
  ~LevelWatch();
  LevelWatch(const LevelWatch&) = delete;
  LevelWatch& operator=(const LevelWatch&) = delete;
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
  // The zone's capture, the tournament's waves, kills and result panel.
  void watchZone();
  // The referee's experience and its two closing menus.
  void watchReferee();
  // Purchases and equipping in the shop, as the saved progress records them.
  void watchShop();
  // What the hero carries into the level, once the weapons are handed over.
  void watchEquipment();
  // The companions' kills and falls.
  void watchCompanions();
  void resetScene();
  // What a signal says to look at again after the frame.
  void heard(const StateChanged& e);

  // Parts of the timeline, each read again only when told something in it may have moved.
  enum Part : unsigned {
    kScene = 1,
    kMissions = 2,
    kShop = 4,
    kEquipment = 8,
    kCompanions = 16,
    kStory = 32,
    kLevel = 64,     // the zone, the tournament and the referee's menus
    kProgress = 128, // gold and unlocks
    kAll = 255
  };

  GameSession& s_;
  unsigned look_ = kAll;
  std::uint64_t storeVersion_ = 0;
  bool equipmentDeadline_ = false;  // the wait for the shield has run out
  std::vector<int> listeners_;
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
