/*
 * Turns the command line into one call of a tool or session and passes on its exit code. The
 * options are first bound to local variables, several of them shared between the top-level command
 * and its subcommands, and parsing then fills them in. After that the shared session settings are
 * completed with their defaults, and a chain of tests on the parsed subcommands picks what to run.
 * The order of that chain matters, since a branch that matches returns straight away.
 */
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <unistd.h>

#include "app/commands/Balance.h"
#include "app/commands/Campaign.h"
#include "app/commands/Commands.h"
#include "app/commands/SaveTool.h"
#include "app/scenario/Scenario.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

using namespace kalkan;

namespace {

// NaN passes a range check; refuse anything that does not read as a finite number.
CLI::Validator finiteSeconds() {
  return CLI::Validator(
      [](std::string& v) {
        // A validator answers with an empty string to accept and with a message to refuse. `end`
        // must reach the terminator, so "5s" is refused because conversion stops at the "s"; "nan"
        // and "1e999" convert in full and are refused by isfinite.
        char* end = nullptr;
        double d = std::strtod(v.c_str(), &end);
        return end && *end == '\0' && std::isfinite(d) ? std::string() : "not a finite number of seconds: " + v;
      },
      "SECONDS");
}

// Code after parsing reads an empty string as "option not given". Without this check, `--save-dir
// ""` would quietly fall back to the default folder.
CLI::Validator notEmpty() {
  return CLI::Validator([](std::string& v) { return v.empty() ? std::string("must not be empty") : std::string(); },
                        "DIR");
}

// Digits only, within 64 bits: "-1" and a 23-digit number are refused, not wrapped.
CLI::Validator seedValue() {
  return CLI::Validator(
      [](std::string& v) {
        std::uint64_t n = 0;
        auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // Each test catches a different input: "12x" converts to 12 but leaves `ptr` at the "x",
        // while 18446744073709551616, one above the largest value, sets `ec`.
        if (v.empty() || v[0] == '-' || v[0] == '+' || ec != std::errc() || ptr != v.data() + v.size())
          return "a seed is a whole number from 0 to 18446744073709551615, not " + v;
        return std::string();
      },
      "N");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Kalkan: the medieval action game, played headless"};
  // No subcommand is allowed and means a default or window session; two are refused, so at most
  // one of the subcommand tests after parsing can hold.
  app.require_subcommand(0, 1);

  // CLI11 keeps references to the variables bound from here on and leaves a variable alone when
  // its option is absent. Their initial values are therefore the defaults, and they must outlive
  // the parse.
  SessionOptions o;
  std::string saveDir, contentDir, recordFile;
  double waitSeconds = 0;
  // Run on the top-level command as well as on subcommands, so `kalkan --save-dir D play` and
  // `kalkan play --save-dir D` fill the same variable.
  auto saveOptions = [&](CLI::App* a) {
    a->add_option("--save-dir", saveDir, "Folder of the saved progress (default: $XDG_DATA_HOME/kalkan)")
        ->check(notEmpty());
    a->add_option("--wait", waitSeconds, "Seconds to wait for a save folder another process holds (default 0)")
        ->check(CLI::Range(0.0, 86400.0))
        ->check(finiteSeconds());
  };
  auto common = [&](CLI::App* a) {
    saveOptions(a);
    a->add_option("--content", contentDir, "Content folder (default: the game's own)")->check(CLI::ExistingDirectory);
    a->add_option("--seed", o.seed, "Seed of the game's random source")->check(seedValue());
    a->add_option("--language", o.language, "Device language: a code (tr, en, ar, ru, es; de, ur and the rest start in English) or unknown (starts in Urdu)");
    a->add_option("--memory-mb", o.memoryMb, "Device memory in MB")->check(CLI::Range(0, 1 << 30));
    a->add_flag("--offline", o.offline, "Start with the network unreachable");
    a->add_option("--advert-cap", o.advertCap, "Rewarded adverts the device shows a day at most (default 0: no cap)")
        ->check(CLI::Range(0, 1000000));
    a->add_option("--max-objects", o.maxObjects, "Live objects beyond which template copies are refused (default 200000)")
        ->check(CLI::Range(1, 100000000));
    a->add_flag("--quiet", o.quiet, "Timeline without the log's info lines");
    a->add_option("--record", recordFile, "Write the session down as a scenario FILE.json that `kalkan run` replays")
        ->check(notEmpty());
    a->add_option("--fingerprint-every", o.fingerprintEvery,
                  "Print a fingerprint of the game's state in the timeline every SECONDS of game time")
        ->check(CLI::Range(0.001, 86400.0))
        ->check(finiteSeconds());
  };
  // How the device answers a rewarded advert (the campaign's --adverts is a count instead).
  auto viewerOption = [&](CLI::App* a) {
    // Kept out of `common` because the campaign takes that set too and has its own --adverts.
    // CLI11 throws when one command gets the same option name twice, and that would happen outside
    // the try block around the parse.
    a->add_option("--adverts", o.adverts, "How a rewarded advert is answered: watch (default), skip or none")
        ->check(CLI::IsMember({"watch", "skip", "none"}));
  };
  common(&app);
  viewerOption(&app);
  bool window = false;
  app.add_flag("--window", window, "Play in a window (SDL2) from the first scene; F1 lists the keys");

  auto* play = app.add_subcommand("play", "Play one scene of the content");
  std::string scene;
  // This default holds for a run without the autopilot; later code asks whether --for was typed,
  // because the value alone cannot tell a typed 60 from the default.
  double seconds = 60;
  bool autopilot = false;
  play->add_option("--scene", scene, "Scene name from the content's list")->required();
  play->add_option("--for", seconds, "Game seconds to run (the autopilot stops earlier when it leaves the scene)")
      ->check(CLI::Range(0.0, 86400.0))
      ->check(finiteSeconds());
  play->add_flag("--autopilot", autopilot, "Let the autopilot play");
  play->add_flag("--window", window, "Play in a window (SDL2) at real time; F1 lists the keys");
  std::string shotDir;
  play->add_option("--screenshot-every", o.screenshotEvery, "Write a screenshot every SECONDS of game time")
      ->check(CLI::Range(0.001, 86400.0))
      ->check(finiteSeconds());
  play->add_option("--screenshot-dir", shotDir, "Folder of the screenshots (default: the current folder)");
  common(play);
  viewerOption(play);

  auto* run = app.add_subcommand("run", "Play a scenario file (exit status 1 when an expectation fails)");
  std::string scenarioFile;
  run->add_option("scenario", scenarioFile, "Scenario JSON file")->required()->check(CLI::ExistingFile);
  run->add_option("--screenshot-dir", shotDir, "Folder of the scenario's screenshots (default: the current folder)");
  common(run);
  viewerOption(run);

  auto* campaign = app.add_subcommand("campaign", "Play every level not yet completed with the autopilot, shopping between levels");
  CampaignOptions co;
  std::string reportDir;
  campaign->add_option("--from", co.from, "First level to play (default 1)")->check(CLI::Range(1, 62));
  campaign->add_option("--to", co.to, "Last level to play (default 62)")->check(CLI::Range(1, 62));
  campaign->add_option("--report", reportDir, "Folder for campaign.csv and campaign.svg")->check(notEmpty());
  std::string kit = "bought";
  auto campaignPlay = [&](CLI::App* a) {
    a->add_option("--adverts", co.adverts, "Rewarded adverts the autopilot watches before each level (default 0)")
        ->check(CLI::Range(0, 100));
    a->add_option("--kit", kit, "bought (default: shop between levels) or start (the starting equipment, one try a level)")
        ->check(CLI::IsMember({"bought", "start"}));
  };
  campaignPlay(campaign);
  campaign->add_option("--unlock", co.unlockTo, "Open levels 2 to N first, as the code panel does")
      ->check(CLI::Range(0, 62));
  campaign->add_flag("--skip-failed", co.skipFailed, "Pass over a level failed three times (the next one is unlocked)");
  common(campaign);

  auto* balance = app.add_subcommand("balance", "Play the campaign for many seeds in parallel and report per level");
  BalanceOptions bo;
  // Ranges stay text here and are split only in the balance branch, so a malformed one passes the
  // parse and is reported there, with the same usage status.
  std::string seeds = "1-32", levelRange = "1-62", balanceKit = "both", balanceReport = ".";
  balance->add_option("--seeds", seeds, "Seeds A-B (default 1-32)");
  balance->add_option("--jobs", bo.jobs, "Campaigns at a time (default: one a core)")->check(CLI::Range(1, 1024));
  balance->add_option("--levels", levelRange, "Levels A-B reported (default 1-62)");
  balance->add_option("--adverts", bo.adverts, "Rewarded adverts the autopilot watches before each level (default 0)")
      ->check(CLI::Range(0, 100));
  balance->add_option("--kit", balanceKit, "both (default), bought or start")->check(CLI::IsMember({"both", "bought", "start"}));
  balance->add_option("--report", balanceReport, "Folder for balance.csv and balance.svg (default: the current one)")
      ->check(notEmpty());
  balance->add_option("--content", contentDir, "Content folder (default: the game's own)")->check(CLI::ExistingDirectory);

  auto* content = app.add_subcommand("content", "Content tools");
  // Exactly one content tool must be named, which is why the code after parsing tests for bake
  // alone and takes anything else as validate.
  content->require_subcommand(1);
  auto* validate = content->add_subcommand("validate", "Check every scene, template and resource file");
  std::string validateDir;
  validate->add_option("dir", validateDir, "Content folder (default: the game's own)");
  auto* bake = content->add_subcommand("bake", "Write the pre-baked navigation mesh of every scene that names one");
  bake->add_option("dir", validateDir, "Content folder (default: the game's own)");

  auto* save = app.add_subcommand("save", "Saved-progress tools");
  // Exactly one of the three tools is required. The dispatch relies on it: what is neither show
  // nor set is run as reset, so a fourth tool needs its own test there.
  save->require_subcommand(1);
  auto* show = save->add_subcommand("show", "List every saved key");
  auto* set = save->add_subcommand("set", "Write one key and save");
  auto* reset = save->add_subcommand("reset", "Clear the saved progress");
  std::string key, value;
  bool asFloat = false, asProtected = false, yes = false, anyKey = false;
  for (auto* a : {show, set, reset}) saveOptions(a);
  set->add_option("key", key, "Key name")->required();
  set->add_option("value", value, "Value")->required();
  set->add_flag("--float", asFloat, "Store a float in the preference store");
  set->add_flag("--protected", asProtected, "Store an integer in the protected store");
  set->add_flag("--any-key", anyKey, "Write a key the game never reads");
  reset->add_flag("--yes", yes, "Really clear everything");

  try {
    // Option variables hold their defaults until this call returns, so anything derived from them
    // has to be worked out below it.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help asked for is a success; every usage error is status 2.
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }

  o.saveDir = saveDir.empty() ? defaultSaveDir() : std::filesystem::path(saveDir);
  o.waitSeconds = waitSeconds;
  // Assigned only when given, so that the session options otherwise keep the content folder they
  // started with.
  if (!contentDir.empty()) o.contentDir = contentDir;
  if (!recordFile.empty()) o.recordFile = recordFile;
  o.screenshotDir = shotDir.empty() ? std::filesystem::path(".") : std::filesystem::path(shotDir);

  if (*save) {
    Log log;
    log.setEcho(true);
    if (*show) return saveShow(o.saveDir, std::cout, log, waitSeconds);
    if (*set) return saveSet(o.saveDir, key, value, asFloat, asProtected, std::cout, std::cerr, log, waitSeconds, anyKey);
    return saveReset(o.saveDir, yes, std::cout, std::cerr, log, waitSeconds);
  }
  if (*content) {
    // Both content tools work on the folder asked for, by either spelling.
    if (!validateDir.empty() && !contentDir.empty() && std::filesystem::path(validateDir) != o.contentDir) {
      // Paths are compared as written, without looking at the disk: `data` and `./data` count as
      // two folders, while the same spelling given twice is accepted.
      std::cerr << "kalkan: two content folders given (--content and DIR); give one\n";
      return kExitUsage;
    }
    // The positional folder comes first, then --content, then the default. When both are given
    // they are equal by now, so the order between them changes nothing.
    const std::filesystem::path dir = !validateDir.empty() ? std::filesystem::path(validateDir)
                                      : !contentDir.empty() ? o.contentDir
                                                            : defaultContentDir();
    if (*bake) return runBake(dir, std::cout, std::cerr);
    return runValidate(dir, std::cout, std::cerr);
  }
  if (*run) {
    // A scenario brings its own starting save: the player's is only touched when asked for.
    if (saveDir.empty()) o.saveDir.clear();
    return runScenarioFile(scenarioFile, o, std::cout, std::cerr);
  }
  // Has to come before the play branch: `play --window` sets both conditions and would otherwise
  // run without a window.
  if (window) {
    WindowOptions wo;
    wo.autopilot = autopilot;
    // The 60 second default is not passed on; without a typed --for, the window session keeps the
    // limit WindowOptions starts with.
    if (*play && play->count("--for")) wo.seconds = seconds;
    return runWindowSession(o, *play ? scene : std::string(), wo, std::cout, std::cerr);
  }
  if (*play) {
    // The autopilot ends a run itself by leaving the scene; an hour of game time bounds one that cannot.
    if (autopilot && !play->count("--for")) seconds = 3600;
    // With neither option `seconds` is 60, with --autopilot alone it is 3600, and with --autopilot
    // --for 90 it is 90.
    return runPlay(o, scene, seconds, autopilot, std::cout, std::cerr);
  }
  if (*balance) {
    long a = 0, b = 0;
    if (!parseBalanceRange(seeds, 0, 1000000, a, b)) {
      std::cerr << "kalkan: balance: --seeds takes A-B (or one seed), A no later than B\n";
      return kExitUsage;
    }
    // The seeds must be copied out before the next parseBalanceRange call, which reuses `a` and
    // `b` for the levels.
    bo.firstSeed = static_cast<std::uint64_t>(a);
    bo.lastSeed = static_cast<std::uint64_t>(b);
    if (!parseBalanceRange(levelRange, 1, 62, a, b)) {
      std::cerr << "kalkan: balance: --levels takes A-B within 1-62, A no later than B\n";
      return kExitUsage;
    }
    bo.from = static_cast<int>(a);
    bo.to = static_cast<int>(b);
    // Two exclusions turn one word into two flags: "both" sets both, "bought" sets only the first
    // and "start" only the second. The option's member check rules out other words, so at least
    // one flag is set.
    bo.bought = balanceKit != "start";
    bo.start = balanceKit != "bought";
    bo.reportDir = balanceReport;
    bo.contentDir = o.contentDir;
    std::error_code ec;
    // The link names the running executable by its full path, whereas argv[0] may be a bare
    // `kalkan` found through PATH. Passing `ec` makes a failed read fall back to argv[0] instead
    // of throwing.
    bo.program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) bo.program = argv[0];
    // Off when standard output goes to a file or a pipe.
    bo.progressBar = isatty(STDOUT_FILENO) != 0;
    return runBalance(bo, std::cout, std::cerr);
  }
  if (*campaign) {
    // Stays empty without --report, unlike the balance report, whose folder defaults to the
    // current one.
    co.reportDir = reportDir;
    co.startKit = kit == "start";
    co.progressBar = isatty(STDOUT_FILENO) != 0;
    return runCampaign(o, co, std::cout, std::cerr);
  }
  // Reached only when neither a subcommand nor --window was given.
  return runDefaultSession(o, std::cout, std::cerr);
}
