#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/Commands.h"
#include "app/SaveTool.h"
#include "app/Scenario.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

using namespace kalkan;

int main(int argc, char** argv) {
  CLI::App app{"Kalkan: the medieval action game, played headless"};
  app.require_subcommand(0, 1);

  SessionOptions o;
  std::string saveDir, contentDir;
  auto common = [&](CLI::App* a) {
    a->add_option("--save-dir", saveDir, "Folder of the saved progress (default: $XDG_DATA_HOME/kalkan)");
    a->add_option("--content", contentDir, "Content folder (default: the game's own)")->check(CLI::ExistingDirectory);
    a->add_option("--seed", o.seed, "Seed of the game's random source");
    a->add_option("--language", o.language, "Device language: a code (tr, en, ar, ru, es; de, ur and the rest start in English) or unknown (starts in Urdu)");
    a->add_option("--memory-mb", o.memoryMb, "Device memory in MB")->check(CLI::Range(0, 1 << 30));
    a->add_flag("--offline", o.offline, "Start with the network unreachable");
    a->add_flag("--quiet", o.quiet, "Timeline without the log's info lines");
  };
  common(&app);

  auto* play = app.add_subcommand("play", "Play one scene of the content");
  std::string scene;
  double seconds = 60;
  bool autopilot = false;
  play->add_option("--scene", scene, "Scene name from the content's list")->required();
  play->add_option("--for", seconds, "Game seconds to run (the autopilot stops earlier when it leaves the scene)")
      ->check(CLI::Range(0.0, 86400.0))
      ->check(CLI::Validator(
          [](std::string& v) {
            // NaN passes a range check; refuse anything that does not read as a finite number.
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            return end && *end == '\0' && std::isfinite(d) ? std::string() : "not a finite number of seconds: " + v;
          },
          "SECONDS"));
  play->add_flag("--autopilot", autopilot, "Let the autopilot play");
  common(play);

  auto* run = app.add_subcommand("run", "Play a scenario file (exit status 1 when an expectation fails)");
  std::string scenarioFile;
  run->add_option("scenario", scenarioFile, "Scenario JSON file")->required()->check(CLI::ExistingFile);
  common(run);

  auto* content = app.add_subcommand("content", "Content tools");
  content->require_subcommand(1);
  auto* validate = content->add_subcommand("validate", "Check every scene, template and resource file");
  std::string validateDir;
  validate->add_option("dir", validateDir, "Content folder (default: the game's own)");
  auto* bake = content->add_subcommand("bake", "Write the pre-baked navigation mesh of every scene that names one");
  bake->add_option("dir", validateDir, "Content folder (default: the game's own)");

  auto* save = app.add_subcommand("save", "Saved-progress tools");
  save->require_subcommand(1);
  auto* show = save->add_subcommand("show", "List every saved key");
  auto* set = save->add_subcommand("set", "Write one key and save");
  auto* reset = save->add_subcommand("reset", "Clear the saved progress");
  std::string key, value;
  bool asFloat = false, asProtected = false, yes = false;
  for (auto* a : {show, set, reset}) a->add_option("--save-dir", saveDir, "Folder of the saved progress");
  set->add_option("key", key, "Key name")->required();
  set->add_option("value", value, "Value")->required();
  set->add_flag("--float", asFloat, "Store a float in the preference store");
  set->add_flag("--protected", asProtected, "Store an integer in the protected store");
  reset->add_flag("--yes", yes, "Really clear everything");

  CLI11_PARSE(app, argc, argv);

  o.saveDir = saveDir.empty() ? defaultSaveDir() : std::filesystem::path(saveDir);
  if (!contentDir.empty()) o.contentDir = contentDir;

  if (*save) {
    Log log;
    log.setEcho(true);
    if (*show) return saveShow(o.saveDir, std::cout, log);
    if (*set) return saveSet(o.saveDir, key, value, asFloat, asProtected, std::cout, std::cerr, log);
    return saveReset(o.saveDir, yes, std::cout, std::cerr, log);
  }
  if (*bake) return runBake(validateDir.empty() ? defaultContentDir() : std::filesystem::path(validateDir), std::cout, std::cerr);
  if (*content) return runValidate(validateDir.empty() ? defaultContentDir() : std::filesystem::path(validateDir), std::cout, std::cerr);
  if (*run) {
    // A scenario brings its own starting save: the player's is only touched when asked for.
    if (saveDir.empty()) o.saveDir.clear();
    return runScenarioFile(scenarioFile, o, std::cout, std::cerr);
  }
  if (*play) return runPlay(o, scene, seconds, autopilot, std::cout, std::cerr);
  return runDefaultSession(o, std::cout, std::cerr);
}
