#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Game.h"

namespace kalkan {

struct CampaignOptions {
  int from = 1;
  int to = 62;
  std::filesystem::path reportDir;  // empty: no report
  // A progress bar redrawn in place (a terminal); else a plain line per level.
  bool progressBar = false;
  // Rewarded adverts the autopilot watches in the menu before each level (first try).
  int adverts = 0;
  // The starting equipment only: no shopping, one try per level, and a level lost is
  // passed over as the code panel would (the next one unlocked).
  bool startKit = false;
  // A level failed three times in a row is passed over instead of ending the run.
  bool skipFailed = false;
  // Levels 2 to N are opened first, as the code panel opens them (0: none).
  int unlockTo = 0;
};

// One row of the campaign's summary: a level as the autopilot left it.
struct CampaignRow {
  int level = 0;
  bool completed = false;
  int tries = 0;
  double gameSeconds = 0;  // scaled game time in the level, over every try
  int kills = 0;           // soldiers beaten in the try that ended it
  int deaths = 0;          // tries the hero fell in
  int gold = 0;            // after the level
  int advertGold = 0;      // of it, earned by adverts before the level
  std::string equipment;   // carried into the last try: sword, shield, bow, armour, as shown ("Sword 2, ...")
  std::string equipmentKeys;  // the same by their keys ("Kilic2 Kalkan1 Yay1 Armor1")
  std::string owned;       // the shop's pieces owned after the level, in the shop's order
};

// `kalkan campaign`: from the save, plays every level from `from` to `to` not yet
// completed, in order, with the autopilot, shopping between levels while the gold
// covers a piece of equipment, until the level after `to` is unlocked or a level fails
// three times in a row. Prints the summary table; writes the report when asked.
int runCampaign(const SessionOptions& session, const CampaignOptions& options, std::ostream& out,
                std::ostream& err);

// The report of a campaign: campaign.csv and campaign.svg (game time, kills and gold
// per level) in `dir`. False with the reason in `why` when a file cannot be written.
bool writeCampaignReport(const std::filesystem::path& dir, const std::vector<CampaignRow>& rows, std::string& why);

}  // namespace kalkan
