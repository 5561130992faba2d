#pragma once

namespace kalkan {

class GameSession;
class LevelWatch;

// In the menu, buys the first piece of equipment in the shop's order (swords, armours,
// shields, bows) that is not owned yet and that the gold covers, and equips it: the
// item's button, the buy button, the item again, the equip button, as a player taps
// them. False when the scene has no shop or nothing is affordable.
bool shopBeforeLevel(GameSession& session, LevelWatch& watch);

// The campaign's shopping: in the menu, buys the next piece of the buying order (below) once the gold covers it,
// saving up for it rather than buying past it, and then carries the best piece owned of
// its kind: the item's button, the buy button, the best item, the equip button, as a
// player taps them. False when the scene has no shop, everything is owned, or the gold
// falls short of the next piece.
//
// The order: the three cheap strong swords, the cheapest shield, the rest of the swords
// with a shield, a bow and an armour between them, then the rest by price, the wolf
// among them.
bool shopForCampaign(GameSession& session, LevelWatch& watch);

}  // namespace kalkan
