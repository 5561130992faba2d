/*
 * Shows and hides the mission menu, first on two timers started in onStart and then on button
 * calls. Acik is the toggle's memory: while it is true, the next GorevAc shows the menu.
 */
#include "missions/Gorev.h"

#include "platform/scene/Engine.h"

namespace kalkan {

void Gorev::describe(Describer<Gorev>& d) {
  d.field("GorevMenu", &Gorev::GorevMenu, kRequired)
      .state("Acik", &Gorev::Acik)
      .state("Acik2", &Gorev::Acik2)
      .state("Acik3", &Gorev::Acik3)
      .op("GorevGir", &Gorev::GorevGir)
      .op("GorevAc", &Gorev::GorevAc)
      .op("GorevKapat", &Gorev::GorevKapat)
      .op("HaritaAc", &Gorev::HaritaAc)
      .op("HaritaKapat", &Gorev::HaritaKapat)
      .op("EnvanterAc", &Gorev::EnvanterAc)
      .op("EnvanterKapat", &Gorev::EnvanterKapat);
}

void Gorev::onStart() {
  // GorevKapat leaves Acik true, so the first GorevAc after it opens the menu again.
  schedule(&Gorev::GorevKapat, 15.0f);
  showMenu(false);
  Acik = false;
  Acik2 = true;
  Acik3 = true;
  schedule(&Gorev::GorevGir, 2.5f);
}

void Gorev::showMenu(bool on) {
  if (SceneObject* menu = GorevMenu.get()) menu->setActive(on);
}

// Acik stays false here, so a GorevAc that follows hides the menu.
void Gorev::GorevGir() { showMenu(true); }

void Gorev::GorevAc() {
  if (!Acik) {
    Acik = true;
    showMenu(false);
  } else {
    showMenu(true);
    Acik = false;
  }
}

void Gorev::GorevKapat() {
  Acik = true;
  showMenu(false);
}

}  // namespace kalkan
