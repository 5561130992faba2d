#pragma once
#include <string>
#include <vector>

#include "encounters/CaptureSystem.h"
#include "encounters/EncounterTypes.h"
#include "flow/FlowTypes.h"
#include "kit/KitWorld.h"
#include "platform/kit/ItemList.h"
#include "progression/CanBari.h"
#include "progression/ProgressionTypes.h"

namespace kalkan::test {

// A small capture level: floor, hero outside the zone, two spawn points, the capture
// bar with its captured marker, and a zone at (0, 0, 20) with its three markers.
// Soldiers come from templates registered by name ("@A", "@B", ...) that strike for 0.
class CaptureWorld : public TestWorld {
 public:
  static constexpr float kStep = 0.02f;  // one physics step per frame

  CaptureWorld() : TestWorld(registerTypes, options()) {
    std::vector<std::string> errors;
    ItemList::install(*engine, ItemList::load(std::string(KALKAN_SOURCE_DIR) + "/content/items.json", errors));
  }
  static EngineOptions options() {
    EngineOptions o = quietOptions();
    o.frameStep = kStep;
    return o;
  }
  static void registerTypes(TypeRegistry& r) {
    registerFlowTypes(r);
    registerProgressionTypes(r);
    registerEncounterTypes(r);
  }

  void soldierTemplate(const std::string& name, int health = 100) {
    addTemplate(name, R"({"name": ")" + name + R"(", "tag": "Enemy", "components": [
        {"type": "MeleeSoldierAI", "maxHealth": )" + std::to_string(health) + R"(, "attackDamage": 0},
        {"type": "NavAgent"},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]})");
  }

  // `zoneFields` is added to the CaptureSystem's settings; `extra` to the scene.
  void load(const std::string& zoneFields, const std::string& extra = "") {
    loadScene("[" + KitWorld::floor() + ", " + KitWorld::hero("[0, 0, 0]") + R"(,
      {"name": "Spawn", "children": [{"name": "A", "position": [12, 0, 30]}, {"name": "B", "position": [-12, 0, 30]}]},
      {"name": "Canvas", "components": [{"type": "ScreenRect"}], "children": [
        {"name": "Bar", "active": false, "components": [{"type": "ScreenRect"}, {"type": "Slider", "maxValue": 100}],
         "children": [{"name": "Captured", "active": false, "components": [{"type": "ScreenRect"}]}]},
        {"name": "Kills", "components": [{"type": "Text", "text": "0"}]},
        {"name": "Time", "components": [{"type": "Text", "text": "0"}]},
        {"name": "Kills2", "components": [{"type": "Text"}]},
        {"name": "Time2", "components": [{"type": "Text"}]},
        {"name": "Wave", "active": false, "components": [{"type": "Text", "text": "New wave"}]},
        {"name": "Result", "active": false}]},
      {"name": "Zone", "position": [0, 0, 20], "components": [
        {"type": "BoxShape", "size": [10, 2, 10], "isTrigger": true},
        {"type": "CaptureSystem", "captureSlider": "Canvas/Bar#Slider", "spawnPoints": ["Spawn/A", "Spawn/B"], )" +
              zoneFields + R"(}],
       "children": [{"name": "Idle"}, {"name": "Inside", "active": false}, {"name": "Done", "active": false}]})" +
              (extra.empty() ? "" : ", " + extra) + "]");
  }

  // The level referee with its bars, a level menu and the gold counter it pays into.
  static std::string referee() {
    return R"({"name": "HUD", "components": [
        {"type": "CanBari", "canbar": "HUD/HealthBar#Image", "exbar": "HUD/ExpBar#Image",
         "LevelMenu": "HUD/LevelMenu", "experienceBase": 99},
        {"type": "MoneyManager"}],
      "children": [{"name": "HealthBar", "components": [{"type": "Image"}]},
                   {"name": "ExpBar", "components": [{"type": "Image"}]},
                   {"name": "LevelMenu", "active": false}]})";
  }

  CaptureSystem& zone() { return *comp<CaptureSystem>("Zone"); }
  Slider& bar() { return *comp<Slider>("Canvas/Bar"); }
  PlayerCharacter& hero() { return *comp<PlayerCharacter>("Hero"); }
  std::string text(const std::string& path) { return comp<Text>(path)->text(); }
  // Which of the zone's markers show, as "idle inside done" flags.
  std::string markers() {
    std::string s;
    for (const char* m : {"Zone/Idle", "Zone/Inside", "Zone/Done"}) s += obj(m)->ownActive() ? '1' : '0';
    return s;
  }

  // Moves the hero; the zone hears of it at the next physics step (the next frame).
  void enter() { obj("Hero")->setPosition({0, 0, 20}); }
  void leave() { obj("Hero")->setPosition({0, 0, 0}); }

  // Living copies of a template in the scene, in creation order.
  std::vector<MeleeSoldierAI*> soldiers(const std::string& name = "") {
    std::vector<MeleeSoldierAI*> out;
    for (auto* s : engine->findAll<MeleeSoldierAI>())
      if (!s->isDead() && (name.empty() || s->object().name() == name)) out.push_back(s);
    return out;
  }
  // Steps until a soldier is alive, then kills it; returns its object.
  SceneObject* killNext(float within = 10.0f) {
    if (!runUntil([&] { return !soldiers().empty(); }, within)) return nullptr;
    MeleeSoldierAI* s = soldiers().front();
    s->damage(1e30f);
    return &s->object();
  }
};

}  // namespace kalkan::test
