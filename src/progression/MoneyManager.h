#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/store/ProtectedInt.h"
#include "platform/scene/ProtectedIntField.h"
#include "platform/ui/Text.h"

namespace kalkan {

// The gold the player holds: loaded from kKey (protected store) at start, 0 and
// written back on a first run; every change is written and saved at once. No bounds:
// callers that must not go below zero test first.
class MoneyManager : public Component {
 public:
  static constexpr SavedKey kKey{"CurrentMoney", SavedKind::Protected};

  static void describe(Describer<MoneyManager>& d) {
    d.saves(kKey)
        .field("moneyText", &MoneyManager::moneyText)
        .field("moneyText2", &MoneyManager::moneyText2)
        .field("moneyText3", &MoneyManager::moneyText3)
        .state("currentGold", &MoneyManager::currentGold)
        .op("AddMoney", &MoneyManager::AddMoney)
        .op("ReduceMoney", &MoneyManager::ReduceMoney);
  }

  void onStart() override;

  void AddMoney(int goToAdd);
  void ReduceMoney(int goToReduce);

  // Settings: up to three labels that show the gold.
  Ref<Text> moneyText;
  Ref<Text> moneyText2;
  Ref<Text> moneyText3;

  // Read by the shop to test a price; change it only through the operations.
  ProtectedInt currentGold;

 private:
  void commit();
  void show();
};

}  // namespace kalkan
