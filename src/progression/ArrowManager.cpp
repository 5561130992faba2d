/*
 * Keeps the arrow count in currentOk, the protected store and two labels, and turns button taps
 * into aiming. AimBut() goes by isInUse and holds the "LT" input, while AimChanger() flips Aim and
 * hides the action buttons. Both paths let go through releaseAim().
 */
#include "progression/ArrowManager.h"

#include "platform/input/Input.h"
#include "platform/kit/ItemManager.h"
#include "platform/scene/Engine.h"
#include "platform/store/ProtectedPrefs.h"
#include "progression/CounterLabels.h"
#include "progression/Silah.h"

namespace kalkan {

void ArrowManager::onStart() {
  ProtectedPrefs& store = engine().protectedPrefs();
  if (store.hasKey(kKey)) {
    currentOk = store.getInt(kKey);
  } else {
    // With no stored count the player starts at 100, stored at once because AimBut() reads the
    // store.
    currentOk = 100;
    store.setInt(kKey, 100);
  }
  show();
  Aim = false;
  AimFalse();
  InputReset();
}

void ArrowManager::show() { showCounter(currentOk.get(), {&ArrowText, &ArrowText2}); }

void ArrowManager::write() { engine().protectedPrefs().setInt(kKey, currentOk.get()); }

void ArrowManager::writeShowSave() {
  write();
  show();
  engine().protectedPrefs().save();
}

void ArrowManager::OyunaOkEkle() {
  currentOk = 50;
  write();
  // SilahEkle() takes id and amount from these members, so they are set before the call.
  id = kArrowItemId;
  amount = 9999;
  SilahEkle();
}

void ArrowManager::SilahEkle() {
  SceneObject* p = Player.tryGet();
  if (!p) return;
  if (auto* items = p->component<ItemManager>()) items->addItem(id, amount, autoEquip);
}

void ArrowManager::AddArrow(int goToAdd) {
  currentOk += goToAdd;
  writeShowSave();
}

void ArrowManager::ReduceArrow(int goToReduce) {
  currentOk -= goToReduce;
  writeShowSave();
}

void ArrowManager::showActionButtons(bool on) {
  if (SceneObject* b = Buttons.get()) b->setActive(on);
  if (SceneObject* s = SwordButton.get()) s->setActive(on);
}

void ArrowManager::releaseAim() {
  isInUse = false;
  engine().module<Input>().setButtonUp("LT");
}

void ArrowManager::pressAim() {
  engine().module<Input>().setButtonDown("LT");
  isInUse = true;
}

void ArrowManager::showNotice() {
  if (SceneObject* n = OkYetersiz.get()) n->setActive(true);
}

void ArrowManager::HorseAddArrow(int goToAdd) {
  // With 1 arrow and Aim on, adding -1 stores 0, clears Aim, brings the buttons back, releases
  // "LT" and shows the notice. With Aim off the count is left alone.
  if (Aim) {
    currentOk += goToAdd;
    write();
  }
  show();
  if (currentOk > 0) return;
  if (Aim) {
    Aim = false;
    showActionButtons(true);
    // Out of arrows is never a reason to start aiming: only let go.
    releaseAim();
  }
  showNotice();
}

void ArrowManager::AimChanger() {
  if (currentOk < 1 || Silah::Swimmming) return;
  Aim = !Aim;
  showActionButtons(!Aim);
}

void ArrowManager::AimFalser() {
  // Without Aim there is nothing to undo, so a hold begun by AimBut() stays in place.
  if (!Aim) return;
  Aim = false;
  showActionButtons(true);
  releaseAim();
}

void ArrowManager::AimBut() {
  if (Button* b = AimButton.get()) {
    // The button stays off for half a second, until BtnUse() runs, so a quick second tap cannot
    // flip the aim straight back.
    b->setInteractable(false);
    schedule(&ArrowManager::BtnUse, 0.5f);
  }
  // The stored count, not the field: horseback shots write it without touching labels.
  const int stored = engine().protectedPrefs().getInt(kKey);
  // Letting go is always allowed; only taking aim needs an arrow and dry feet.
  if (isInUse)
    releaseAim();
  else if (stored >= 1 && !Silah::Swimmming)
    pressAim();
  if (stored <= 0) showNotice();
}

void ArrowManager::AimFalse() { releaseAim(); }

void ArrowManager::InputReset() {
  Input& in = engine().module<Input>();
  in.setButtonUp("RB");
  in.setButtonUp("RT");
}

void ArrowManager::BtnUse() {
  if (Button* b = AimButton.get()) b->setInteractable(true);
}

void ArrowManager::BtnDontUse2Second() {
  if (Button* b = AimButton.get()) {
    b->setInteractable(false);
    schedule(&ArrowManager::BtnUse, 2.0f);
  }
}

}  // namespace kalkan
