/*
 * Turns changes of health and experience into two bars and, once one of them settles the level,
 * into one of two menus. AddExp and ExpFulle change the static experience and pass through
 * BarUpdate, which reads the hero's health, draws both bars and schedules OverMenuAc or
 * LevelMenuAc. Both menu methods test died and set it when they open, so a death and a win
 * scheduled close together end in one menu.
 */
#include "progression/CanBari.h"

#include "flow/Progress.h"
#include "platform/kit/HealthController.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInputController.h"
#include "platform/scene/Engine.h"
#include "platform/load/SceneLoader.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "progression/MoneyManager.h"
#include "progression/Silah.h"

namespace kalkan {

float CanBari::experience = 0.0f;

namespace {
// Completing level 62 still writes the key of level 63; scenes numbered above 62 unlock nothing.
constexpr int kLastLevel = 62;

void setHorizontalScale(Image* bar, float x) {
  if (bar) bar->object().setLocalScale(Vec3{finiteOr(x), 1.0f, 1.0f});
}
}  // namespace

SceneObject* CanBari::findPlayer() const {
  auto* pc = engine().findFirst<PlayerCharacter>();
  return pc ? &pc->object() : nullptr;
}

void CanBari::onStart() {
  Player = findPlayer();
  died = false;
  theMM = engine().findFirst<MoneyManager>();
  experience = 0.0f;
  ExpUpdate();
  changed();
  engine().module<Services>().ads().showInterstitial();
  NearlyFull = false;
}

// A target of 0 (or any that is not a number to divide by) is already met: full bar.
void CanBari::setExpBar(float value) { setHorizontalScale(exbar.get(), safeDiv(value, experienceBase, 1.0f)); }

// Redraws without scheduling a menu, so onStart can call it even with a target of 0, where
// BarUpdate would find 0 == 0 and call for the level menu.
void CanBari::ExpUpdate() {
  setExpBar(experience);
  if (experience >= experienceBase) experience = experienceBase;
  changed();
}

void CanBari::AddExp() {
  experience += 1.0f;
  if (experience >= experienceBase) experience = experienceBase;
  BarUpdate();
  changed();
}

void CanBari::ExpFulle() {
  experience = experienceBase;
  BarUpdate();
  changed();
}

void CanBari::BarUpdate() {
  if (!deathHandled_) {
    SceneObject* p = Player.tryGet();
    if (!p) {
      // The hero found here has his health read at the next update, not in this one.
      Player = findPlayer();
    } else if (auto* h = p->component<HealthController>()) {
      const float c = h->getCurrentHealth();
      // 50 of 200 health scales the bar to 0.25.
      setHorizontalScale(canbar.get(), safeDiv(c, static_cast<float>(h->getMaxHealth())));
      if (c <= 0.0f) {
        // Once per level: the bar is gone and the game over is already on its way.
        deathHandled_ = true;
        if (Image* bar = canbar.get()) engine().destroy(&bar->object());
        schedule(&CanBari::OverMenuAc, 2.0f);
        if (Silah::Mount) OnMountedDead.invoke();
        removeEnemyHealth();
      }
    }
  }

  setExpBar(experience);
  if (experience >= experienceBase) experience = experienceBase;
  // The clamp above assigns the same value, so the exact float comparison holds at full. Further
  // updates at full schedule the menu again, and those runs return on died.
  if (experience == experienceBase) {
    schedule(&CanBari::LevelMenuAc, 2.0f);
    removeEnemyHealth();
  }
  // With a target of 10 this is met at 9, and NearlyFull keeps the event to one raise per start.
  if (experience == experienceBase - 1.0f && !NearlyFull) {
    NearlyFull = true;
    ExperienceNearlyFull.invoke();
  }
}

void CanBari::OverMenuAcTime(float time) { schedule(&CanBari::OverMenuAc, finiteOr(time)); }

void CanBari::OverMenuAc() {
  SceneObject* menu = OverMenu.get();
  // A missing menu returns before died is set, which leaves LevelMenuAc free to open.
  if (!menu || died) return;
  Ads& ads = engine().module<Services>().ads();
  ads.showBanner();
  ads.showInterstitial();
  menu->setActive(true);
  engine().clock().setTimeScale(0.0f);
  died = true;
  removeEnemyHealth();
  stopPlayerControl();
}

void CanBari::LevelMenuAc() {
  SceneObject* menu = LevelMenu.get();
  if (!menu || died || !UseLevelSystem) return;
  Ads& ads = engine().module<Services>().ads();
  ads.showBanner();
  ads.showInterstitial();
  engine().clock().setTimeScale(0.0f);
  // The unlock waits for the reward's save, so one commit carries both: a run that
  // ends in between keeps neither rather than the level without its gold.
  unlockNextLevel();
  menu->setActive(true);
  if (MoneyManager* mm = theMM.get()) {
    mm->AddMoney(1);
  } else {
    log().warning("CanBari: no MoneyManager in the scene; the level's gold is not given");
    engine().prefs().save();
  }
  died = true;
  removeEnemyHealth();
  stopPlayerControl();
}

// On level 5 this sets the key of level 6 to 1 and logs the scene name followed by "Completed" to
// both analytics outlets; outside levels 1 to 62 it does neither.
void CanBari::unlockNextLevel() {
  const std::string& scene = engine().module<SceneLoader>().activeSceneName();
  const int n = levelNumber(scene);
  if (n < 1 || n > kLastLevel) return;
  engine().prefs().setInt(levelKey(n + 1), 1);
  Analytics& a = engine().module<Services>().analytics();
  const std::string event = scene + "Completed";
  a.engine().logEvent(event);
  a.mobile().logEvent(event);
}

void CanBari::LevelAtla() {
  unlockNextLevel();
  engine().prefs().save();
}

void CanBari::Reklaminterstitial() { engine().module<Services>().ads().showInterstitial(); }

void CanBari::removeEnemyHealth() {
  if (SceneObject* e = EnemyHealth.tryGet()) engine().destroy(e);
}

void CanBari::stopPlayerControl() {
  SceneObject* p = Player.tryGet();
  if (!p) return;
  if (auto* pic = p->component<PlayerInputController>()) pic->setEnabled(false);
}

}  // namespace kalkan
