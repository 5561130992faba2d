#include "app/pilot/ShopPilot.h"

#include "app/Game.h"
#include "app/pilot/LevelWatch.h"
#include "progression/EnvanterSecim.h"
#include "progression/MoneyManager.h"

namespace kalkan {

namespace {
using Kind = EnvanterSecim::Kind;

bool isEquipment(Kind k) { return k == Kind::Sword || k == Kind::Armour || k == Kind::Shield || k == Kind::Bow; }

void runWatched(GameSession& s, LevelWatch& watch, double seconds) {
  double end = s.gameTime() + seconds;
  while (s.gameTime() < end) {
    s.step();
    watch.afterFrame();
  }
}

bool tapObject(GameSession& s, LevelWatch& watch, const SceneObject* o) {
  if (!o) return false;
  bool took = s.tap(o->path());
  runWatched(s, watch, 0.3);
  return took;
}
}  // namespace

bool shopBeforeLevel(GameSession& s, LevelWatch& watch) {
  EnvanterSecim* shop = s.engine().findFirst<EnvanterSecim>();
  MoneyManager* money = shop ? shop->theMM.tryGet() : nullptr;
  if (!money) return false;
  const int gold = money->currentGold.get();
  for (const auto& item : EnvanterSecim::items()) {
    if (!isEquipment(item.kind) || item.price <= 0 || item.price > gold || shop->owned(item.item)) continue;
    const SceneObject* itemButton = shop->object().findChild(std::string("Items/") + item.name);
    if (!itemButton) continue;
    s.note("autopilot shops: " + shownItemName(s.engine(), item.name) + " for " + std::to_string(item.price) + " of " +
           std::to_string(gold) + " gold");
    if (!tapObject(s, watch, itemButton) || !tapObject(s, watch, shop->button(item.pair, false))) return false;
    if (!tapObject(s, watch, itemButton)) return false;
    return tapObject(s, watch, shop->button(item.pair, true));
  }
  return false;
}

}  // namespace kalkan
