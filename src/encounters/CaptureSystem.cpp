/*
 * Runs a capture zone from three drivers: the trigger callbacks, a spawn routine started once in
 * `onStart`, and tween or timer completions. Entering and leaving switch `spawnerActive`, which
 * the running routine checks at each attempt and the endless clock checks each frame. In story
 * mode a slider tween ends in `CaptureComplete`, and `spawnedEnemies` is the list `Survivors`
 * later counts. In endless mode each soldier's `onDead` leads to `DestroyEnemy`, which raises the
 * template index and health that the next spawn reads. Delayed callbacks hold checked references,
 * since a zone, soldier or label may be gone when they run.
 */
#include "encounters/CaptureSystem.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/kit/MeleeSoldierAI.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiTweens.h"

namespace kalkan {

namespace {

// Waves triple the health; past the range of an int it stays at the largest one
// instead of wrapping to a negative maximum.
int tripled(int health) {
  // 715827882 is the largest input that is still multiplied, giving 2147483646; one more returns
  // INT_MAX. From the starting 150 the steps are 450, 1350, 4050.
  if (health > INT_MAX / 3) return INT_MAX;
  if (health < INT_MIN / 3) return INT_MIN;
  return health * 3;
}

// Whole seconds for the clock label; clamped so no float-to-int conversion overflows.
int wholeSeconds(float seconds) {
  // Written as a negated comparison so that NaN also ends here as 0, not only zero and negatives.
  if (!(seconds > 0.0f)) return 0;
  // 2147483520 is the largest float below 2^31; the next one up no longer fits an int, and
  // converting it would be undefined. Smaller values are cut, not rounded: 12.9 shows as 12.
  if (seconds >= 2147483520.0f) return INT_MAX;
  return static_cast<int>(seconds);
}

}  // namespace

void CaptureSystem::describe(Describer<CaptureSystem>& d) {
  d.field("endless", &CaptureSystem::endless)
      .field("endlessEnemyIndex", &CaptureSystem::endlessEnemyIndex)
      .field("waveInfo", &CaptureSystem::waveInfo)
      .state("killCount", &CaptureSystem::killCount)
      .field("killCountText", &CaptureSystem::killCountText)
      .field("killCountText2", &CaptureSystem::killCountText2)
      .field("waveCountText", &CaptureSystem::waveCountText)
      .state("timeCount", &CaptureSystem::timeCount)
      .field("timeCountText", &CaptureSystem::timeCountText)
      .field("timeCountText2", &CaptureSystem::timeCountText2)
      .state("enemyHealth", &CaptureSystem::enemyHealth)
      .field("captureTime", &CaptureSystem::captureTime)
      .field("spawnTime", &CaptureSystem::spawnTime)
      .field("spawnerActive", &CaptureSystem::spawnerActive)
      .field("captureSlider", &CaptureSystem::captureSlider, kRequired)
      .field("enemyType", &CaptureSystem::enemyType, kRequired)
      .field("spawnPoints", &CaptureSystem::spawnPoints, kRequired)
      .field("finalEvent", &CaptureSystem::finalEvent)
      .field("CompletedEvent", &CaptureSystem::CompletedEvent)
      .state("spawnedEnemies", &CaptureSystem::spawnedEnemies)
      .state("canBari", &CaptureSystem::canBari)
      .state("experienceReq", &CaptureSystem::experienceReq)
      .state("captured", &CaptureSystem::captured_)
      .op("Survivors", &CaptureSystem::Survivors)
      .op("CloseSlider", &CaptureSystem::CloseSlider)
      .op("DestroyEnemy", &CaptureSystem::DestroyEnemy)
      .op("StopTournament", &CaptureSystem::StopTournament);
}

void CaptureSystem::onStart() {
  canBari = engine().findFirst<CanBari>();
  // The index counts from 0 and the label from 1, so index 0 shows "1".
  if (Text* t = waveCountText.get()) t->setText(std::to_string(endlessEnemyIndex + 1));
  // The mode is read once, here. Changing `endless` later does not swap the routine, though the
  // zone callbacks and `onUpdate` would follow the new value.
  startRoutine(endless ? EndlessSpawner() : Spawner());
}

Routine CaptureSystem::Spawner() {
  for (;;) {
    // The wait comes before the checks, so every `continue` below still passes through it; without
    // it a failed attempt would loop without ever giving control back. It also means a soldier
    // appears at the first beat after the player enters, not at once.
    co_await wait(static_cast<float>(spawnTime));
    // The lists must be known to be non-empty before an index is drawn, since an empty list has no
    // valid one.
    if (!spawnerActive || !spawnDataUsable()) continue;
    const int type = random().range(0, static_cast<int>(enemyType.size()));
    const int point = random().range(0, static_cast<int>(spawnPoints.size()));
    SceneObject* copy = spawn(enemyType[static_cast<std::size_t>(type)], spawnPoints[static_cast<std::size_t>(point)]);
    if (!copy) continue;
    if (auto* soldier = copy->component<MeleeSoldierAI>()) aim(*soldier);
    // Only this routine fills the list, and entries are not removed when a soldier dies, so
    // readers must check each reference as `Survivors` does.
    spawnedEnemies.emplace_back(copy);
  }
}

Routine CaptureSystem::EndlessSpawner() {
  for (;;) {
    co_await wait(static_cast<float>(spawnTime));
    if (!spawnerActive || !spawnDataUsable()) continue;
    const int point = random().range(0, static_cast<int>(spawnPoints.size()));
    // A scene-set index outside the list spawns its nearest end rather than reading past it.
    const int last = static_cast<int>(enemyType.size()) - 1;
    const int type = std::clamp(endlessEnemyIndex, 0, last);
    SceneObject* copy = spawn(enemyType[static_cast<std::size_t>(type)], spawnPoints[static_cast<std::size_t>(point)]);
    if (!copy) continue;
    auto* soldier = copy->component<MeleeSoldierAI>();
    if (!soldier) continue;
    // The soldier may outlive this zone (and the zone the soldier): both ends checked.
    soldier->onDead.addListener([self = Ref<CaptureSystem>(this), body = Ref<SceneObject>(copy)](SceneObject* dead) {
      if (CaptureSystem* s = self.tryGet()) s->DestroyEnemy(dead ? dead : body.tryGet());
    });
    // The health is read at spawn time, so a new wave strengthens only soldiers that appear after
    // it; those already in the field keep what they had.
    soldier->setMaxHealth(enemyHealth);
    aim(*soldier);
  }
}

bool CaptureSystem::spawnDataUsable() {
  if (!enemyType.empty() && !spawnPoints.empty()) return true;
  // The flag is shared with `spawn`, so a zone logs at most one of the two warnings instead of
  // repeating it at every attempt.
  if (!warnedSpawnData_) {
    warnedSpawnData_ = true;
    log().warning(object().path() + ": CaptureSystem has no soldier templates or no spawn points; nothing spawns");
  }
  return false;
}

SceneObject* CaptureSystem::spawn(const Template& t, const Ref<SceneObject>& point) {
  if (t.empty() || !point) {
    if (!warnedSpawnData_) {
      warnedSpawnData_ = true;
      log().warning(object().path() + ": CaptureSystem spawn skipped (empty template or vanished spawn point)");
    }
    return nullptr;
  }
  return engine().spawn(t, point->position(), Quat{});
}

// Overwrites these values on the copy, so soldiers of all templates in this zone share the same
// ranges and speeds. Without a hero in the scene the target is set to null.
void CaptureSystem::aim(MeleeSoldierAI& soldier) {
  auto* hero = engine().findFirst<PlayerCharacter>();
  soldier.setCurrentTarget(hero ? &hero->object() : nullptr);
  soldier.fieldOfView = kSoldierRange;
  soldier.maxDetectDistance = kSoldierRange;
  soldier.minDetectDistance = kSoldierRange;
  soldier.loseTargetDistance = kSoldierRange;
  soldier.chaseSpeed = kSoldierSpeed;
  soldier.patrolSpeed = kSoldierSpeed;
  soldier.wanderSpeed = kSoldierSpeed;
}

void CaptureSystem::showMarker(std::size_t index, bool on) {
  if (SceneObject* marker = object().child(index)) marker->setActive(on);
}

// Switches off only the trigger colliders; solid ones on the same object keep blocking. Nothing in
// this class turns the triggers on again, so this closes the zone for good.
void CaptureSystem::disableZone() {
  for (auto* c : object().components<Collider>())
    if (c->isTrigger) c->setEnabled(false);
}

void CaptureSystem::onZoneEnter(Collider& other) {
  if (other.object().hasTag("Player")) PlayerEntered();
}

void CaptureSystem::onZoneLeave(Collider& other) {
  if (other.object().hasTag("Player")) PlayerLeft();
}

void CaptureSystem::PlayerEntered() {
  // Set before the endless check because both modes spawn; what follows that check concerns the
  // bar, which only story mode has.
  spawnerActive = true;
  showMarker(0, false);
  showMarker(1, true);
  if (endless) return;
  Slider* slider = captureSlider.get();
  if (!slider) return;
  slider->object().setActive(true);
  tweenSliderValue(engine().tweens(), captureSlider, kFullBar, static_cast<float>(captureTime))
      .onComplete([self = Ref<CaptureSystem>(this)] {
        // Reached only if the player stays for the whole `captureTime`, because `PlayerLeft` kills
        // the tween first.
        if (CaptureSystem* s = self.tryGet()) s->CaptureComplete();
      });
}

void CaptureSystem::PlayerLeft() {
  Slider* slider = captureSlider.get();
  if (slider) slider->object().setActive(false);
  showMarker(0, true);
  showMarker(1, false);
  if (slider) {
    // The tween must go before the value is reset: left running, it would write over the 0 and
    // could still complete the capture with the player outside.
    engine().tweens().kill(slider);
    slider->setValue(0.0f);
  }
  spawnerActive = false;
  if (!endless) return;
  log().info("Dışarı çıktın.");
  // The trigger goes off before the tournament is closed, so walking back in cannot set
  // `spawnerActive` again and restart the clock and the spawns.
  disableZone();
  StopTournament();
}

void CaptureSystem::CaptureComplete() {
  // Two "Player" colliders in the zone fill the bar twice; the zone is captured once.
  if (captured_) return;
  // Set before `finalEvent` runs, so the guard above already holds for anything the event sets
  // off.
  captured_ = true;
  changed();
  log().info("Captured");
  finalEvent.invoke();
  // The full bar and its marker stay visible for 4 s, then `CloseSlider` hides both and empties
  // the bar.
  schedule(&CaptureSystem::CloseSlider, kCloseSliderDelay);
  spawnerActive = false;
  disableZone();
  showMarker(1, false);
  showMarker(2, true);
  if (Slider* slider = captureSlider.get())
    if (SceneObject* marker = slider->object().child(0)) marker->setActive(true);
}

void CaptureSystem::CloseSlider() {
  Slider* slider = captureSlider.get();
  if (!slider) return;
  slider->object().setActive(false);
  if (SceneObject* marker = slider->object().child(0)) marker->setActive(false);
  slider->setValue(0.0f);
}

void CaptureSystem::onUpdate() {
  // The clock stands still in story mode and while the player is outside, so `timeCount` holds
  // only seconds spent in the tournament zone.
  if (!endless || !spawnerActive) return;
  timeCount += deltaTime();
  changed();
  if (Text* t = timeCountText.get()) t->setText(std::to_string(wholeSeconds(timeCount)));
}

void CaptureSystem::Survivors() {
  for (const auto& entry : spawnedEnemies) {
    SceneObject* o = entry.tryGet();
    // Soldiers already removed, on their way out or at zero health are left out, since their death
    // can no longer be waited for. On a first call with five spawned and two of them dead, the
    // target becomes 3.
    if (!o || o->destroyPending()) continue;
    auto* soldier = o->component<MeleeSoldierAI>();
    if (!soldier || soldier->getCurrentHealth() <= 0.0f) continue;
    // The listener holds the referee and not the zone, so deaths still count after the zone is
    // gone.
    soldier->onDead.addListener([referee = canBari](SceneObject*) {
      if (CanBari* c = referee.get()) c->AddExp();
    });
    ++experienceReq;
  }
  CanBari* referee = canBari.get();
  if (!referee) {
    log().warning(object().path() + ": CaptureSystem.Survivors found no CanBari; the level cannot complete");
    return;
  }
  // The target has to be in place before `BarUpdate`, which is called directly only when it is 0.
  referee->experienceBase = static_cast<float>(experienceReq);
  if (experienceReq == 0) referee->BarUpdate();
}

void CaptureSystem::DestroyEnemy(SceneObject* enemy) {
  // Stops at INT_MAX instead of overflowing. That value leaves remainder 7 when divided by 15, so
  // a count held there starts no more waves.
  if (killCount < INT_MAX) ++killCount;
  changed();
  if (Text* t = killCountText.get()) t->setText(std::to_string(killCount));
  // With three templates and a start index of 0, kill 15 moves to index 1 at health 450 and kill
  // 30 to index 2 at 1350. Kill 45 changes nothing, because 2 + 1 is not below 3: the last wave
  // goes on at its health.
  if (killCount % kKillsPerWave == 0 && endlessEnemyIndex + 1 < static_cast<int>(enemyType.size())) {
    enemyHealth = tripled(enemyHealth);
    ++endlessEnemyIndex;
    if (Text* t = waveCountText.get()) t->setText(std::to_string(endlessEnemyIndex + 1));
    if (SceneObject* notice = waveInfo.get()) {
      notice->setActive(true);
      // A wave that starts while the last notice still shows gets its full 5 s.
      waveNotice_.kill();
      // The tween serves as a timer: it drives no value, and only its completion matters. The
      // handle is kept so that the next wave can cancel it.
      waveNotice_ = engine().tweens().value(0.0f, kWaveNoticeSeconds, kWaveNoticeSeconds, {}, notice);
      waveNotice_.onComplete([close = Ref<SceneObject>(notice)] {
        if (SceneObject* n = close.get()) n->setActive(false);
      });
    }
  }
  if (!enemy) return;
  // Tied to the body, not to this zone: the body goes even after the tournament ended
  // or the zone was removed, and a body someone else removed takes its timer with it.
  Engine& e = engine();
  e.tweens().value(0.0f, kBodySeconds, kBodySeconds, {}, enemy).onComplete([&e, skip = Ref<SceneObject>(enemy)] {
    if (SceneObject* body = skip.tryGet()) e.destroy(body);
  });
}

void CaptureSystem::StopTournament() {
  // Copies the label texts, not the counters, so the result shows exactly what the player last
  // saw. If either label of a pair is missing, that pair is skipped.
  if (Text* copy = killCountText2.get())
    if (Text* live = killCountText.get()) copy->setText(live->text());
  if (Text* copy = timeCountText2.get())
    if (Text* live = timeCountText.get()) copy->setText(live->text());
  CompletedEvent.invoke();
  log().info("Yarışma Bitti!");
  // `PlayerLeft` has already cleared this, but the method is also registered as an operation and
  // must stop the spawns when called on its own.
  spawnerActive = false;
}

}  // namespace kalkan
