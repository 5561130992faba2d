#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Game.h"

namespace kalkan {

// Plays a scenario file: a scene (from the content or inline), a starting save, the
// device, and timed steps with expectations. Problems in the file are reported before
// the run starts; a failed expectation names the step, the key, the expected and the
// actual value. Returns the exit status: 0 all met, 1 an expectation failed, 2 the
// file is unusable.
int runScenarioFile(const std::filesystem::path& file, const SessionOptions& base, std::ostream& out,
                    std::ostream& err);

// Checks a scenario against the content without running it; every problem goes to `errors`.
bool checkScenario(const Json& scenario, const std::string& shownName, const Content& content,
                   std::vector<std::string>& errors);

// The same for a scenario already read (tests).
int runScenario(const Json& scenario, const std::string& shownName, const SessionOptions& base, std::ostream& out,
                std::ostream& err);

}  // namespace kalkan
