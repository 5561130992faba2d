/*
 * Registers the progression components with the type registry under their class names, and resets
 * the statics some of them share. There is one entry point: it adds the counters and their
 * companions itself, then calls a helper each for the shop, the stage and the equipment. A new
 * component needs its include and one add call here.
 */
#include "progression/ProgressionTypes.h"

#include "platform/reflect/Registry.h"
#include "progression/ArmorSystem.h"
#include "progression/ArrowManager.h"
#include "progression/CanBari.h"
#include "progression/CanManager.h"
#include "progression/Choosen.h"
#include "progression/EarnGold.h"
#include "progression/EnvanterSecim.h"
#include "progression/MenuCamControl.h"
#include "progression/MoneyManager.h"
#include "progression/Over.h"
#include "progression/RewardedAdvert.h"
#include "progression/Silah.h"
#include "progression/WeaponsInfoGet.h"

namespace kalkan {

namespace {
// The shop and the weapon handling in a level.
void registerShopTypes(TypeRegistry& r) {
  r.add<EnvanterSecim>("EnvanterSecim");
  r.add<Silah>("Silah");
  r.add<MountedStartEnd>("MountedStartEnd");
}

// The menu's hero stage.
void registerStageTypes(TypeRegistry& r) {
  r.add<Choosen>("Choosen");
  r.add<MenuCamControl>("MenuCamControl");
  r.add<RotatePlayer>("RotatePlayer");
  r.add<RotateObject>("RotateObject");
}

// What shows the equipment: armour on the heroes, item texts in the shop.
void registerEquipmentTypes(TypeRegistry& r) {
  r.add<ArmorSystem>("ArmorSystem");
  r.add<WeaponsInfoGet>("WeaponsInfoGet");
}

}  // namespace

void registerProgressionTypes(TypeRegistry& r) {
  r.add<MoneyManager>("MoneyManager");
  r.add<CanManager>("CanManager");
  r.add<ArrowManager>("ArrowManager");
  r.add<CanBari>("CanBari");
  r.add<Over>("Over");
  r.add<EarnGold>("EarnGold");
  r.add<RewardedAdvert>("RewardedAdvert");
  registerShopTypes(r);
  registerStageTypes(r);
  registerEquipmentTypes(r);
  // Static members outlive the components that use them, so without this hook a ride or swim flag
  // could carry over a reset.
  r.addResetHook([] {
    Silah::Mount = false;
    Silah::Swimmming = false;
    CanBari::experience = 0.0f;
  });
}

}  // namespace kalkan
