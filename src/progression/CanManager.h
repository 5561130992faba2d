#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/store/ProtectedInt.h"
#include "platform/scene/ProtectedIntField.h"
#include "platform/ui/Text.h"

namespace kalkan {

class HealthController;

// The healing draughts the player holds (kKey, plain store, 1 on a first run;
// changes are written without a save), the once-per-level health bonus by the chosen
// shield and armour, and drinking a draught.
class CanManager : public Component {
 public:
  static constexpr SavedKey kKey{"CurrentHeal"};
  static constexpr const char* kFullMessage = "Health is Full";

  static void describe(Describer<CanManager>& d) {
    d.saves(kKey)
        .field("canText", &CanManager::canText)
        .field("canText2", &CanManager::canText2)
        .field("canText3", &CanManager::canText3)
        .state("currentCan", &CanManager::currentCan)
        .field("Player", &CanManager::Player)
        .field("Bar", &CanManager::Bar)
        .op("KalkanaGoreCanEkle", &CanManager::KalkanaGoreCanEkle)
        .op("ArmoraGoreCanEkle", &CanManager::ArmoraGoreCanEkle)
        .op("AddCan", &CanManager::AddCan)
        .op("ReduceCan", &CanManager::ReduceCan)
        .op("CanFulle", &CanManager::CanFulle);
  }

  void onStart() override;

  // Scheduled 1 s after start outside the menu; each call adds again.
  void KalkanaGoreCanEkle();
  void ArmoraGoreCanEkle();
  void AddCan(int goToAdd);
  void ReduceCan(int goToReduce);
  // Drinks one draught when one is held and the living hero is hurt; otherwise shows
  // "Health is Full".
  void CanFulle();

  // Settings.
  Ref<Text> canText;
  Ref<Text> canText2;
  Ref<Text> canText3;
  // The hero; replaced at start (outside the menu) by the scene's player character.
  Ref<SceneObject> Player;
  // The object carrying the level's CanBari, told to redraw after a drink.
  Ref<SceneObject> Bar;

  ProtectedInt currentCan;

 private:
  HealthController* hero() const;
  void raiseMaxHealthBy(HealthController& h, long long bonus);
  void commit();
};

}  // namespace kalkan
