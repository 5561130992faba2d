#pragma once
#include <vector>

#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "progression/CanBari.h"

namespace kalkan {

class MeleeSoldierAI;

// The capture zone of the story levels and the tournament. Sits on an object with a
// trigger collider and at least three child markers: 0 idle, 1 player inside,
// 2 captured. While the "Player"-tagged hero stands in the zone, a routine spawns a
// soldier from `enemyType` at a random spawn point every `spawnTime` seconds (scaled).
//
// Story mode: staying fills `captureSlider` towards 100 over `captureTime` seconds;
// leaving resets it. A full bar captures the zone for good: spawning stops, the
// collider goes off and `finalEvent` runs (the scene binds `Survivors` there, so the
// soldiers still alive become the level's remaining experience).
//
// Endless mode (the tournament): no bar. Kills and seconds are counted; every 15th
// kill starts a wave of the next template at three times the health. Leaving the zone
// ends the tournament (`StopTournament`).
//
// The spawn routines keep their rhythm while the player is away: an attempt that finds
// `spawnerActive` off just waits for the next one.
class CaptureSystem : public Component {
 public:
  static constexpr int kStartHealth = 150;
  static constexpr int kKillsPerWave = 15;
  static constexpr float kSoldierRange = 150.0f;
  static constexpr float kSoldierSpeed = 1.5f;
  static constexpr float kBodySeconds = 5.0f;
  static constexpr float kWaveNoticeSeconds = 5.0f;
  static constexpr float kCloseSliderDelay = 4.0f;
  static constexpr float kFullBar = 100.0f;

  static void describe(Describer<CaptureSystem>& d);

  void onStart() override;
  void onUpdate() override;
  void onZoneEnter(Collider& other) override;
  void onZoneLeave(Collider& other) override;

  // Makes the story soldiers still alive the level's remaining experience: each one's
  // death adds one, and their number becomes the target. Counts again on every call.
  // With no survivor the target becomes 0 and the referee is asked at once, since no
  // death will ever come to complete the level.
  void Survivors();
  void CloseSlider();
  // Endless mode: counts the kill, advances the wave, removes the body 5 s later.
  void DestroyEnemy(SceneObject* enemy);
  void StopTournament();

  // Runtime state, for code that watches the encounter.
  int getKillCount() const { return killCount; }
  float getTimeCount() const { return timeCount; }
  int getEnemyHealth() const { return enemyHealth; }
  int getExperienceReq() const { return experienceReq; }
  const std::vector<Ref<SceneObject>>& getSpawnedEnemies() const { return spawnedEnemies; }
  CanBari* getCanBari() const { return canBari.get(); }
  bool isCaptured() const { return captured_; }

  // Settings.
  bool endless = false;
  int endlessEnemyIndex = 0;
  Ref<SceneObject> waveInfo;
  Ref<Text> killCountText;
  Ref<Text> killCountText2;
  Ref<Text> timeCountText;
  Ref<Text> timeCountText2;
  // Endless mode: where the wave under way shows (1 for the first).
  Ref<Text> waveCountText;
  int captureTime = 20;
  int spawnTime = 4;
  bool spawnerActive = false;
  Ref<Slider> captureSlider;
  std::vector<Template> enemyType;
  std::vector<Ref<SceneObject>> spawnPoints;
  Event finalEvent;
  Event CompletedEvent;

 private:
  Routine Spawner();
  Routine EndlessSpawner();
  void PlayerEntered();
  void PlayerLeft();
  void CaptureComplete();
  // Copies a template at a spawn point; null when the data gave nothing to spawn.
  SceneObject* spawn(const Template& t, const Ref<SceneObject>& point);
  // Sets the target, the ranges and the speeds every spawned soldier gets.
  void aim(MeleeSoldierAI& soldier);
  bool spawnDataUsable();
  void disableZone();
  void showMarker(std::size_t index, bool on);

  int killCount = 0;
  float timeCount = 0.0f;
  int enemyHealth = kStartHealth;
  std::vector<Ref<SceneObject>> spawnedEnemies;
  Ref<CanBari> canBari;
  int experienceReq = 0;

  bool captured_ = false;
  bool warnedSpawnData_ = false;
  TweenRef waveNotice_;
};

}  // namespace kalkan
