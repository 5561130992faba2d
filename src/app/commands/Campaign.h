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
  std::string equipment;   // carried into the last try: sword, shield, bow, armour, as shown ("Sword 2, ...")
  std::string equipmentKeys;  // the same by their keys ("Kilic2 Kalkan1 Yay1 Armor1")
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
