#pragma once

namespace kalkan {

class GameSession;
class LevelWatch;

// In the menu, buys the first piece of equipment in the shop's order (swords, armours,
// shields, bows) that is not owned yet and that the gold covers, and equips it: the
// item's button, the buy button, the item again, the equip button, as a player taps
// them. False when the scene has no shop or nothing is affordable.
bool shopBeforeLevel(GameSession& session, LevelWatch& watch);

}  // namespace kalkan
