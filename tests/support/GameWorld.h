#pragma once
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/services/Localization.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace kalkan::test {

// A test world with every type of the game and the shipped string tables, on an
// in-memory store, for scenes written inline.
class GameWorld : public TestWorld {
 public:
  explicit GameWorld(EngineOptions options = quietOptions()) : TestWorld(registerGameTypes, options) { installTables(); }
  // A new engine on the same types and content, with an empty store: a fresh install.
  void restart(EngineOptions options = quietOptions()) {
    start(options);
    installTables();
  }

  Prefs& prefs() { return engine->prefs(); }
  Localization& localization() { return Localization::of(*engine); }
  bool active(const std::string& path) const { return obj(path)->ownActive(); }
  std::string text(const std::string& path) const { return comp<Text>(path)->text(); }

 private:
  void installTables() {
    std::vector<std::string> errors;
    Localization::install(*engine, StringTables::load(std::string(KALKAN_SOURCE_DIR) + "/content/localization", errors));
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
};

}  // namespace kalkan::test
