/*
 * Shops by tapping the shop's own buttons, with the gold read once and at most one purchase made
 * in a call. One entry point takes the first affordable piece in the shop's order; the other
 * follows a fixed buying order and waits when the next piece costs too much. Each tap goes through
 * one helper that then runs frames with the watch, so the shop has time to react and the timeline
 * can record the result.
 */
#include "app/pilot/ShopPilot.h"

#include "app/Game.h"
#include "app/pilot/LevelWatch.h"
#include "flow/Progress.h"
#include "progression/EnvanterSecim.h"
#include "progression/MoneyManager.h"

namespace kalkan {

namespace {
using Kind = EnvanterSecim::Kind;
using Item = EnvanterSecim::Item;

bool isEquipment(Kind k) { return k == Kind::Sword || k == Kind::Armour || k == Kind::Shield || k == Kind::Bow; }

// Searched from the front for the first piece not owned, so position decides and not price. kKlc1,
// kKalkan1, kYay1 and kArmr1 are not in it, so the campaign never buys them.
constexpr Item kBuyingOrder[] = {
    EnvanterSecim::kKlc6,    EnvanterSecim::kKlc7,    EnvanterSecim::kKlc8,    EnvanterSecim::kKalkan2,
    EnvanterSecim::kKlc2,    EnvanterSecim::kKalkan6, EnvanterSecim::kYay2,    EnvanterSecim::kKlc3,
    EnvanterSecim::kArmr2,   EnvanterSecim::kKlc4,    EnvanterSecim::kKlc5,    EnvanterSecim::kKalkan3,
    EnvanterSecim::kKalkan4, EnvanterSecim::kKalkan7, EnvanterSecim::kYay3,    EnvanterSecim::kKalkan5,
    EnvanterSecim::kBozkurt, EnvanterSecim::kArmr3};

// Best first, by what each piece does in a fight: a sword's damage; a shield's health
// bonus and the share of a blow it stops together; a bow's damage; an armour's health.
constexpr Item kBestFirst[] = {
    EnvanterSecim::kKlc8,    EnvanterSecim::kKlc7,    EnvanterSecim::kKlc6,    EnvanterSecim::kKlc5,
    EnvanterSecim::kKlc4,    EnvanterSecim::kKlc3,    EnvanterSecim::kKlc2,    EnvanterSecim::kKlc1,
    EnvanterSecim::kKalkan7, EnvanterSecim::kKalkan5, EnvanterSecim::kKalkan4, EnvanterSecim::kKalkan6,
    EnvanterSecim::kKalkan3, EnvanterSecim::kKalkan2, EnvanterSecim::kKalkan1, EnvanterSecim::kYay3,
    EnvanterSecim::kYay2,    EnvanterSecim::kYay1,    EnvanterSecim::kArmr3,   EnvanterSecim::kArmr2,
    EnvanterSecim::kArmr1};

// The watch reads after each step, so no frame run here goes by unwatched. The seconds are game
// time.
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
  // Frames run even when the tap was refused; the result tells of the tap, not of what the shop
  // did with it.
  runWatched(s, watch, 0.3);
  return took;
}

const SceneObject* itemButton(EnvanterSecim& shop, Item i) {
  return shop.object().findChild(std::string("Items/") + EnvanterSecim::info(i).name);
}

// Carries the best piece owned of the kind, when it is not carried yet.
bool equipBest(GameSession& s, LevelWatch& watch, EnvanterSecim& shop, Kind kind) {
  for (Item i : kBestFirst) {
    const auto& info = EnvanterSecim::info(i);
    if (info.kind != kind || !shop.owned(i)) continue;
    // Already carried: true without a tap, as nothing is left to do.
    if (isFlagSet(s.engine().prefs(), info.name)) return true;
    s.note("autopilot carries " + shownItemName(s.engine(), info.name));
    return tapObject(s, watch, itemButton(shop, i)) && tapObject(s, watch, shop.button(info.pair, true));
  }
  // Nothing owned of this kind, or a kind absent from kBestFirst such as the wolf, counts as done.
  return true;
}
}  // namespace

bool shopBeforeLevel(GameSession& s, LevelWatch& watch) {
  EnvanterSecim* shop = s.engine().findFirst<EnvanterSecim>();
  MoneyManager* money = shop ? shop->theMM.tryGet() : nullptr;
  if (!money) return false;
  const int gold = money->currentGold.get();
  for (const auto& item : EnvanterSecim::items()) {
    // A piece beyond the gold is skipped and the search goes on: with 300 gold, one at 500 is
    // passed over for a later one at 200.
    if (!isEquipment(item.kind) || item.price <= 0 || item.price > gold || shop->owned(item.item)) continue;
    const SceneObject* button = itemButton(*shop, item.item);
    if (!button) continue;
    s.note("autopilot shops: " + shownItemName(s.engine(), item.name) + " for " + std::to_string(item.price) + " of " +
           std::to_string(gold) + " gold");
    if (!tapObject(s, watch, button) || !tapObject(s, watch, shop->button(item.pair, false))) return false;
    if (!tapObject(s, watch, button)) return false;
    return tapObject(s, watch, shop->button(item.pair, true));
  }
  return false;
}

bool shopForCampaign(GameSession& s, LevelWatch& watch) {
  EnvanterSecim* shop = s.engine().findFirst<EnvanterSecim>();
  MoneyManager* money = shop ? shop->theMM.tryGet() : nullptr;
  if (!money) return false;
  const int gold = money->currentGold.get();
  for (Item i : kBuyingOrder) {
    if (shop->owned(i)) continue;
    const auto& item = EnvanterSecim::info(i);
    // Saving up for the next piece: nothing past it is bought meanwhile.
    if (item.price > gold) return false;
    const SceneObject* button = itemButton(*shop, i);
    if (!button) return false;
    s.note("autopilot shops: " + shownItemName(s.engine(), item.name) + " for " + std::to_string(item.price) + " of " +
           std::to_string(gold) + " gold");
    if (!tapObject(s, watch, button) || !tapObject(s, watch, shop->button(item.pair, false))) return false;
    if (item.kind == Kind::Wolf) {
      // The wolf is not a group: equipping it once brings it along from then on.
      return tapObject(s, watch, button) && tapObject(s, watch, shop->button(item.pair, true));
    }
    // The new piece need not be the best: kKlc2 comes after kKlc8 in the buying order, and
    // equipBest then stays with kKlc8.
    return equipBest(s, watch, *shop, item.kind);
  }
  return false;
}

}  // namespace kalkan
