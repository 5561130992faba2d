/*
 * Keeps the draught count and applies it, with the carried shield and armour, to the hero's
 * HealthController. onStart loads the count and, in a level, finds the hero and schedules both
 * bonuses, which go through raiseMaxHealthBy. AddCan and ReduceCan go through commit, which writes
 * the preference and redraws the three labels. CanFulle joins the two sides: it spends a draught,
 * fills the health and has CanBari redraw.
 */
#include "progression/CanManager.h"

#include <array>
#include <climits>

#include "flow/Progress.h"
#include "platform/kit/HealthController.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInputController.h"
#include "platform/scene/Engine.h"
#include "platform/load/SceneLoader.h"
#include "platform/store/Prefs.h"
#include "progression/CanBari.h"
#include "progression/CounterLabels.h"
#include "progression/EnvanterSecim.h"

namespace kalkan {

namespace {

// The bonus of shields 1 to 7, tested in this order; the first shield key at 1 decides.
constexpr std::array<int, 7> kShieldBonusPercent{0, 25, 50, 75, 100, 30, 80};

}  // namespace

void CanManager::onStart() {
  Prefs& prefs = engine().prefs();
  if (prefs.hasKey(kKey)) {
    currentCan = prefs.getInt(kKey);
  } else {
    currentCan = 1;
    prefs.setInt(kKey, 1);
  }
  showCounter(currentCan.get(), {&canText, &canText2, &canText3});
  // The menu shows the count but has no hero to strengthen, so neither bonus is scheduled.
  if (engine().module<SceneLoader>().activeSceneName() == "Menu") return;
  if (auto* pc = engine().findFirst<PlayerCharacter>()) Player = &pc->object();
  schedule(&CanManager::KalkanaGoreCanEkle, 1.0f);
  schedule(&CanManager::ArmoraGoreCanEkle, 1.0f);
}

HealthController* CanManager::hero() const {
  SceneObject* p = Player.tryGet();
  return p ? p->component<HealthController>() : nullptr;
}

void CanManager::raiseMaxHealthBy(HealthController& h, long long bonus) {
  // Saved bonuses on an already huge maximum must not overflow.
  long long raised = static_cast<long long>(h.getMaxHealth()) + bonus;
  h.setMaxHealth(raised > INT_MAX ? INT_MAX : static_cast<int>(raised));
  // The hero is also filled to the new maximum, so a bonus heals him.
  h.setCurrentHealth(static_cast<float>(h.getMaxHealth()));
}

void CanManager::KalkanaGoreCanEkle() {
  HealthController* h = hero();
  if (!h) return;
  const Prefs& prefs = engine().prefs();
  for (std::size_t i = 0; i < kShieldBonusPercent.size(); ++i) {
    if (!isFlagSet(prefs, EnvanterSecim::kShieldKeys.key(static_cast<int>(i) + 1))) continue;
    const int percent = kShieldBonusPercent[i];
    if (percent == 0) return;
    const int m = h->getMaxHealth();
    // Dividing first drops the part below 100: a maximum of 250 with shield 2 gains 2 * 25 = 50
    // and becomes 300.
    raiseMaxHealthBy(*h, static_cast<long long>(m / 100) * percent);
    return;
  }
}

void CanManager::ArmoraGoreCanEkle() {
  HealthController* h = hero();
  if (!h) return;
  const int set = EnvanterSecim::armourCarried(engine().prefs());
  // Armour 1, which is also the answer when no armour is stored, adds nothing and leaves current
  // health as it is.
  if (set == 1) return;
  raiseMaxHealthBy(*h, set == 2 ? 1000 : 2000);
}

void CanManager::AddCan(int goToAdd) {
  currentCan += goToAdd;
  commit();
}

void CanManager::ReduceCan(int goToReduce) {
  currentCan -= goToReduce;
  commit();
}

void CanManager::commit() {
  engine().prefs().setInt(kKey, currentCan.get());
  showCounter(currentCan.get(), {&canText, &canText2, &canText3});
}

void CanManager::CanFulle() {
  HealthController* h = hero();
  if (!h) return;
  if (currentCan >= 1 && h->getCurrentHealth() < static_cast<float>(h->getMaxHealth()) && !h->isDead()) {
    ReduceCan(1);
    h->setCurrentHealth(static_cast<float>(h->getMaxHealth()));
    if (SceneObject* bar = Bar.get())
      if (auto* cb = bar->component<CanBari>()) cb->BarUpdate();
    return;
  }
  // hero() returned a component above, so Player is known to be set.
  if (auto* pic = Player->component<PlayerInputController>()) pic->showMessage(kFullMessage);
}

}  // namespace kalkan
