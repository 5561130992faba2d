/*
 * Adds the component types of the hero-and-soldier kit and the horse kit to the registry it is
 * given, each under a text name equal to its class name.
 */
#include "platform/kit/KitTypes.h"

#include "platform/kit/ArrowProjectile.h"
#include "platform/kit/BowControl.h"
#include "platform/kit/CameraStateList.h"
#include "platform/kit/HealthController.h"
#include "platform/kit/HitBox.h"
#include "platform/kit/Horse.h"
#include "platform/kit/HorseBow.h"
#include "platform/kit/HorseDamageable.h"
#include "platform/kit/HudMessage.h"
#include "platform/kit/ItemManager.h"
#include "platform/kit/MeleeSoldierAI.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInputController.h"
#include "platform/kit/SwimmingAction.h"
#include "platform/kit/ThirdPersonCamera.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void registerKitTypes(TypeRegistry& r) {
  // The name is a plain string, so renaming a class leaves the registered name as it was unless
  // the string is changed too.
  r.add<HealthController>("HealthController");
  // The second type argument names the base class, here and for the soldier below;
  // HealthController itself is added first.
  r.add<PlayerCharacter, HealthController>("PlayerCharacter");
  r.add<MeleeSoldierAI, HealthController>("MeleeSoldierAI");
  r.add<PlayerInputController>("PlayerInputController");
  r.add<HudMessage>("HudMessage");
  r.add<ItemManager>("ItemManager");
  r.add<CameraStateList>("CameraStateList");
  r.add<ThirdPersonCamera>("ThirdPersonCamera");
  r.add<ArrowProjectile>("ArrowProjectile");
  r.add<SwimmingAction>("SwimmingAction");
  r.add<BowControl>("BowControl");
  r.add<Horse>("Horse");
  r.add<HorseBow>("HorseBow");
  r.add<HorseDamageable>("HorseDamageable");
  r.add<HitBox>("HitBox");
}

}  // namespace kalkan
