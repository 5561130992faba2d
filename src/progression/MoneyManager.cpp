/*
 * Keeps the gold count in step in memory, in the protected store and on the labels; both
 * operations change the count, then leave the rest to commit.
 */
#include "progression/MoneyManager.h"

#include "platform/scene/Engine.h"
#include "platform/store/ProtectedPrefs.h"
#include "progression/CounterLabels.h"

namespace kalkan {

void MoneyManager::onStart() {
  ProtectedPrefs& store = engine().protectedPrefs();
  if (store.hasKey(kKey)) {
    currentGold = store.getInt(kKey);
  } else {
    currentGold = 0;
    store.setInt(kKey, 0);
  }
  show();
}

void MoneyManager::AddMoney(int goToAdd) {
  currentGold += goToAdd;
  commit();
}

void MoneyManager::ReduceMoney(int goToReduce) {
  currentGold -= goToReduce;
  commit();
}

void MoneyManager::commit() {
  ProtectedPrefs& store = engine().protectedPrefs();
  // The store must hold the new count before save runs, or the old amount would be saved.
  store.setInt(kKey, currentGold.get());
  show();
  store.save();
}

void MoneyManager::show() { showCounter(currentGold.get(), {&moneyText, &moneyText2, &moneyText3}); }

}  // namespace kalkan
