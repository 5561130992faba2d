#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/store/ProtectedInt.h"
#include "platform/scene/ProtectedIntField.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace kalkan {

// The arrows the player holds (kKey, protected store, 100 on a first run) and
// the bow's aim input. The kit shoots from an inventory kept effectively unlimited; this
// counter is what limits shooting.
//
// Aiming holds the virtual button "LT" down; this component presses it only with at
// least one stored arrow and while not swimming, and releases it whenever asked, so a
// hero who shot his last arrow while aiming can always let go. isInUse mirrors whether
// it holds "LT". Aim is the horseback bow-aim mode, in which the on-screen action
// buttons are hidden.
class ArrowManager : public Component {
 public:
  static constexpr SavedKey kKey{"CurrentArrow", SavedKind::Protected};
  static constexpr int kArrowItemId = 21;

  static void describe(Describer<ArrowManager>& d) {
    d.saves(kKey)
        .state("isInUse", &ArrowManager::isInUse)
        .field("Player", &ArrowManager::Player)
        .field("ArrowText", &ArrowManager::ArrowText)
        .field("ArrowText2", &ArrowManager::ArrowText2)
        .state("currentOk", &ArrowManager::currentOk)
        .state("Aim", &ArrowManager::Aim)
        .field("id", &ArrowManager::id)
        .field("amount", &ArrowManager::amount)
        .field("autoEquip", &ArrowManager::autoEquip)
        .field("Buttons", &ArrowManager::Buttons)
        .field("SwordButton", &ArrowManager::SwordButton)
        .field("AimButton", &ArrowManager::AimButton)
        .field("OkYetersiz", &ArrowManager::OkYetersiz)
        .op("OyunaOkEkle", &ArrowManager::OyunaOkEkle)
        .op("SilahEkle", &ArrowManager::SilahEkle)
        .op("AddArrow", &ArrowManager::AddArrow)
        .op("ReduceArrow", &ArrowManager::ReduceArrow)
        .op("HorseAddArrow", &ArrowManager::HorseAddArrow)
        .op("AimChanger", &ArrowManager::AimChanger)
        .op("AimFalser", &ArrowManager::AimFalser)
        .op("AimBut", &ArrowManager::AimBut)
        .op("AimFalse", &ArrowManager::AimFalse)
        .op("InputReset", &ArrowManager::InputReset)
        .op("BtnUse", &ArrowManager::BtnUse)
        .op("BtnDontUse2Second", &ArrowManager::BtnDontUse2Second);
  }

  void onStart() override;

  // Sets 50 arrows (written, not saved) and hands the kit its arrow stock.
  void OyunaOkEkle();
  void SilahEkle();
  void AddArrow(int goToAdd);
  void ReduceArrow(int goToReduce);
  // A horseback shot (or refill) while in bow-aim mode; at no arrows left the mode ends
  // and the aim input is released.
  void HorseAddArrow(int goToAdd);
  void AimChanger();
  void AimFalser();
  // The aim button: releases a held aim; presses it with a stored arrow and dry feet.
  void AimBut();
  void AimFalse();
  void InputReset();
  void BtnUse();
  void BtnDontUse2Second();

  bool holdsAim() const { return isInUse; }

  // Settings.
  Ref<SceneObject> Player;  // carries the kit's item manager
  Ref<Text> ArrowText;
  Ref<Text> ArrowText2;
  int id = 0;
  int amount = 0;
  bool autoEquip = false;
  Ref<SceneObject> Buttons;
  Ref<SceneObject> SwordButton;
  Ref<Button> AimButton;
  Ref<SceneObject> OkYetersiz;

  ProtectedInt currentOk;
  bool Aim = false;

 private:
  void write();
  void writeShowSave();
  void show();
  void showActionButtons(bool on);
  void releaseAim();
  void pressAim();
  void showNotice();

  bool isInUse = false;
};

}  // namespace kalkan
