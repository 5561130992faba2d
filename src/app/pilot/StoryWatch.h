#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/pilot/Autopilot.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kalkan {

class GameSession;
class Component;
class Engine;

// The timeline's view of a story level: the scripted pieces firing (one-shot triggers,
// doors, the path's arrivals, the siege engine's shot, breaking walls, the shadowing
// task's warnings, crowds), the wildlife fleeing and falling, and the villagers walking.
// Reads the world after a frame in which something it watches changed; changes nothing.
class StoryWatch {
 public:
  explicit StoryWatch(GameSession& session) : s_(session) {}
  void reset();
  void afterFrame();
  // Whether a change raised by this component can show in what this watch notes.
  bool watches(const Component& c) const;

 private:
  struct OneShot {
    Ref<SceneObject> object;
    std::string name;
    std::string kind;
  };
  struct Counter {
    int value = 0;
    double lastNote = -1e9;
  };
  void collect();
  void watchOneShots();
  void watchScripted();
  void watchWildlife();
  void watchVillagers();
  // Notes `text` when `now` moved past the counter, at most every `every` seconds.
  bool bumped(const std::string& key, int now, double every = 0.0);

  GameSession& s_;
  bool collected_ = false;
  std::vector<OneShot> oneShots_;
  std::map<std::string, Counter> counters_;
  std::map<std::string, std::string> targets_;  // each eagle's destination, as last seen
  std::map<std::string, bool> moving_;
};

}  // namespace kalkan
