#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// The mission menu: hidden at start, shown from 2.5 s to 15 s, then under its buttons.
// Also keeps the map and inventory buttons' open flags, which nothing reads.
class Gorev : public Component {
 public:
  static void describe(Describer<Gorev>& d);

  void onStart() override;

  void GorevGir();
  void GorevAc();
  void GorevKapat();
  void HaritaAc() { Acik2 = !Acik2; }
  void HaritaKapat() { Acik2 = true; }
  void EnvanterAc() { Acik3 = !Acik3; }
  void EnvanterKapat() { Acik3 = true; }

  Ref<SceneObject> GorevMenu;

 private:
  void showMenu(bool on);

  bool Acik = false;
  bool Acik2 = false;
  bool Acik3 = false;
};

}  // namespace kalkan
