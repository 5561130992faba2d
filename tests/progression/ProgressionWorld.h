/*
 * Builds small game worlds for the progression tests and reads back what they saved. The static
 * helpers return scene-file JSON fragments that a test joins into one scene. The referee, money,
 * draught and arrow fragments name objects by their path under HUD, so they need the object that
 * hud() writes beside them. Once the scene runs, the accessors read live state through the engine,
 * while OnDisk rebuilds the committed preferences from the folder, which lets a test tell a
 * pending value from a saved one.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/kit/HudMessage.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInputController.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/store/ProtectedPrefs.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Text.h"
#include "store/TempFolder.h"
#include "support/TestWorld.h"

namespace kalkan::test {

// A world on the game's content, optionally saving to a folder of its own, with the
// pieces of a level's HUD written in the scene-file format.
class ProgressionWorld : public TestWorld {
 public:
  ProgressionWorld() : TestWorld(GameContent{}) {}
  explicit ProgressionWorld(const std::filesystem::path& saveDir) : TestWorld(GameContent{}, withSave(saveDir)) {}

  // Static because it runs in the initializer list, before the base class has been built.
  static EngineOptions withSave(const std::filesystem::path& dir) {
    EngineOptions o = quietOptions();
    o.saveDir = dir;
    return o;
  }

  // The object's name matters: heroChar(), heroMessage() and kArrows look the hero up as "Hero".
  static std::string hero(int maxHealth = 100) {
    return R"({"name": "Hero", "tag": "Player", "components": [
      {"type": "PlayerCharacter", "maxHealth": )" +
           std::to_string(maxHealth) + R"(},
      {"type": "PlayerInputController"}, {"type": "ItemManager"}]})";
  }
  // Labels, bars and menus under "HUD/"; `components` go on HUD itself.
  static std::string hud(const std::string& components) {
    // The components are pasted in as they come, so a caller joins several with commas. The menus
    // start inactive, so a menu found active was opened by the code under test.
    return R"({"name": "HUD", "components": [)" + components + R"(], "children": [
      {"name": "Gold", "components": [{"type": "Text"}]},
      {"name": "Gold2", "components": [{"type": "Text"}]},
      {"name": "Gold3", "components": [{"type": "Text"}]},
      {"name": "Heal", "components": [{"type": "Text"}]},
      {"name": "Arrows", "components": [{"type": "Text"}]},
      {"name": "HealthBar", "components": [{"type": "Image"}]},
      {"name": "ExpBar", "components": [{"type": "Image"}]},
      {"name": "OverMenu", "active": false},
      {"name": "LevelMenu", "active": false},
      {"name": "EnemyHealth"},
      {"name": "Buttons"}, {"name": "SwordButton"},
      {"name": "AimButton", "components": [{"type": "Button"}]},
      {"name": "OkYetersiz", "active": false}]})";
  }
  static std::string referee(const std::string& extra = "") {
    // A comma is added only when there are extra fields, since JSON allows no trailing one. A test
    // may repeat a field here, as with "LevelMenu" pointed at a probe, and then relies on the
    // later one winning.
    return R"({"type": "CanBari", "canbar": "HUD/HealthBar", "exbar": "HUD/ExpBar", "OverMenu": "HUD/OverMenu",
      "LevelMenu": "HUD/LevelMenu", "EnemyHealth": "HUD/EnemyHealth")" +
           (extra.empty() ? "" : ", " + extra) + "}";
  }
  static constexpr const char* kMoney =
      R"({"type": "MoneyManager", "moneyText": "HUD/Gold", "moneyText2": "HUD/Gold2", "moneyText3": "HUD/Gold3"})";
  static constexpr const char* kDraughts = R"({"type": "CanManager", "canText": "HUD/Heal", "Bar": "HUD"})";
  static constexpr const char* kArrows = R"({"type": "ArrowManager", "Player": "Hero", "ArrowText": "HUD/Arrows",
      "Buttons": "HUD/Buttons", "SwordButton": "HUD/SwordButton", "AimButton": "HUD/AimButton",
      "OkYetersiz": "HUD/OkYetersiz"})";

  Prefs& prefs() { return engine->prefs(); }
  ProtectedPrefs& protectedPrefs() { return engine->protectedPrefs(); }
  Input& input() { return engine->module<Input>(); }
  // Needs a loaded scene that holds the hero, since the result is dereferenced at once; text() and
  // scaleX() ask the same of their paths.
  PlayerCharacter& heroChar() { return *comp<PlayerCharacter>("Hero"); }
  std::string text(const std::string& path) { return comp<Text>(path)->text(); }
  // A missing object also gives false, so a false result does not prove that the object exists.
  bool active(const std::string& path) {
    SceneObject* o = obj(path);
    return o && o->ownActive();
  }
  std::string heroMessage() { return comp<PlayerInputController>("Hero")->messageDisplay().currentMessage(); }
  // A field as scenarios read it ("HUD#MoneyManager.currentGold").
  template <class T>
  Json field(const std::string& path, const char* name) {
    // An unknown component or field fails the test but does not end it; the caller gets an empty
    // Json.
    T* c = comp<T>(path);
    const FieldInfo* f = c ? c->typeInfo().field(name) : nullptr;
    EXPECT_TRUE(f) << name;
    return f ? f->get(*c) : Json();
  }
  float scaleX(const std::string& path) { return obj(path)->localScale().x; }
};

// What a fresh run would find in the save folder: only what was committed. Read while the
// game still holds the folder, as the committed store is read.
struct OnDisk {
  // The entries are copied once, so a test builds a new OnDisk after each save it wants to look
  // at.
  explicit OnDisk(const std::filesystem::path& dir) {
    std::string error;
    for (auto& e : SaveStore::readCommitted(dir, error))
      (e.store == PrefStore::Protected ? prot_ : plain_)[e.key] = e;
    EXPECT_EQ(error, "");
  }
  // A missing key reads as 0, so hasPlain() is needed to tell it from a stored 0.
  int plain(const char* key) { return plain_.count(key) ? plain_[key].intValue : 0; }
  bool hasPlain(const char* key) { return plain_.count(key) != 0; }
  int prot(const char* key) { return hasProt(key) ? prot_[key].intValue : 0; }
  // An entry that is present but not valid counts as absent, and prot() then gives 0 for it.
  bool hasProt(const char* key) { return prot_.count(key) && prot_[key].valid; }
  std::map<std::string, SaveStore::Entry> plain_, prot_;
};

}  // namespace kalkan::test
