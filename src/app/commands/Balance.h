#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/commands/Campaign.h"

namespace kalkan {

struct BalanceOptions {
  std::uint64_t firstSeed = 1, lastSeed = 32;
  int jobs = 0;  // 0: one a core
  int from = 1, to = 62;
  int adverts = 0;
  bool bought = true, start = true;  // the kits compared
  std::filesystem::path reportDir = ".";
  std::filesystem::path contentDir;  // empty: the game's own
  std::filesystem::path program;     // the `kalkan` that plays each campaign
  bool progressBar = false;
};

// One level over every seed with one kit.
struct BalanceLevel {
  int level = 0;
  int runs = 0;            // seeds that came to the level
  int firstTryWins = 0;
  double tries = 0, deaths = 0, kills = 0, gameSeconds = 0, gold = 0;  // means over the runs
  std::string carried;     // the equipment carried most often (the first such in seed order on a tie)
  int ownedEverywhere = 0; // shop pieces every run owned after the level
  std::map<std::string, int> owners;  // shop piece: runs that owned it after the level
  double winRate() const { return runs > 0 ? 100.0 * firstTryWins / runs : 0.0; }
};

struct BalanceReport {
  std::vector<BalanceLevel> bought, start;  // by level, from..to; empty for a kit not played
  int campaigns = 0, failedCampaigns = 0;
};

// "A-B" or "A" within lo..hi, A no later than B.
bool parseBalanceRange(const std::string& text, long lo, long hi, long& first, long& last);
// Folds the rows of one campaign (campaign.csv) into the levels of a kit.
void addCampaign(std::vector<BalanceLevel>& levels, int from, const std::vector<CampaignRow>& rows);
// The rows of a campaign.csv; false when it does not read as one.
bool readCampaignCsv(const std::filesystem::path& file, std::vector<CampaignRow>& rows);
// balance.csv and balance.svg in `dir`.
bool writeBalanceReport(const std::filesystem::path& dir, const BalanceReport& report, std::string& why);
void printBalanceTable(std::ostream& out, const BalanceReport& report);

// `kalkan balance`: the campaign of every seed, with the bought and the starting
// equipment, each in a process and a save folder of its own, `jobs` at a time; the
// table on `out`, balance.csv and balance.svg in the report folder.
int runBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kalkan
