#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Image.h"
#include "flow/Progress.h"
#include "progression/MoneyManager.h"

namespace kalkan {

// The level's referee: the hero's health bar and the game-over menu, the level's
// experience bar and the level-completed menu (next level unlocked, completion reported,
// 1 gold, player control stopped). Each menu opens 2 s after the bar update that called
// for it; the first to open wins and no second one opens.
//
// The first bar update that finds the hero at or below 0 health handles the death once
// (bar removed, game over scheduled, OnMountedDead raised); later updates leave health
// alone and only redraw the experience. With a target of 0 the experience bar shows
// full.
class CanBari : public Component {
 public:
  static void describe(Describer<CanBari>& d) {
    d.saves(kLevelKeys)
        .field("canbar", &CanBari::canbar, kRequired)
        .field("healthPercentage", &CanBari::healthPercentage)
        .field("currentCan", &CanBari::currentCan)
        .state("Player", &CanBari::Player)
        .field("OverMenu", &CanBari::OverMenu)
        .field("LevelMenu", &CanBari::LevelMenu)
        .field("EnemyHealth", &CanBari::EnemyHealth)
        .state("theMM", &CanBari::theMM)
        .field("exbar", &CanBari::exbar, kRequired)
        .field("expp", &CanBari::expp)
        .staticField("experience", &CanBari::experience)
        .field("experienceBase", &CanBari::experienceBase)
        .state("died", &CanBari::died)
        .field("UseLevelSystem", &CanBari::UseLevelSystem)
        .field("ExperienceNearlyFull", &CanBari::ExperienceNearlyFull)
        .field("OnMountedDead", &CanBari::OnMountedDead)
        .state("NearlyFull", &CanBari::NearlyFull)
        .op("BarUpdate", &CanBari::BarUpdate)
        .op("AddExp", &CanBari::AddExp)
        .op("ExpUpdate", &CanBari::ExpUpdate)
        .op("ExpFulle", &CanBari::ExpFulle)
        .op("OverMenuAcTime", &CanBari::OverMenuAcTime)
        .op("OverMenuAc", &CanBari::OverMenuAc)
        .op("LevelMenuAc", &CanBari::LevelMenuAc)
        .op("LevelAtla", &CanBari::LevelAtla)
        .op("Reklaminterstitial", &CanBari::Reklaminterstitial);
  }

  void onStart() override;

  void BarUpdate();
  // One counted kill: experience up by 1, at most the target.
  void AddExp();
  void ExpUpdate();
  void ExpFulle();
  void OverMenuAcTime(float time);
  void OverMenuAc();
  void LevelMenuAc();
  // Unlocks the level after the active one (for levels 1 to 62), reports the
  // completion, and saves.
  void LevelAtla();
  void Reklaminterstitial();

  bool menuOpened() const { return died; }

  // The level's experience, shared by every CanBari; 0 at each start.
  static float experience;

  // Settings.
  Ref<Image> canbar;
  float healthPercentage = 0;
  int currentCan = 0;
  Ref<SceneObject> OverMenu;
  Ref<SceneObject> LevelMenu;
  Ref<SceneObject> EnemyHealth;
  Ref<Image> exbar;
  float expp = 0;
  // The capture zone may overwrite it.
  float experienceBase = 0;
  bool UseLevelSystem = true;
  Event ExperienceNearlyFull;
  Event OnMountedDead;

 private:
  SceneObject* findPlayer() const;
  void setExpBar(float value);
  // The unlock and its analytics, without the save (the caller saves).
  void unlockNextLevel();
  void removeEnemyHealth();
  void stopPlayerControl();

  Ref<SceneObject> Player;
  Ref<MoneyManager> theMM;
  bool died = false;
  bool NearlyFull = false;
  bool deathHandled_ = false;
};

}  // namespace kalkan
