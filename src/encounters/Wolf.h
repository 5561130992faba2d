#pragma once
#include "encounters/Companion.h"

namespace kalkan {

class Animator;

// The wolf companion (see Companion for the search and the shared settings). It follows
// the bot's pattern on an animator driven by the triggers "Idle", "Run" and "Attack":
// the hit box comes on once the current state passes 90 % of its length. Its stopping
// distance keeps it just short of its goal: range − 0.1 from an enemy, range2 − 0.1
// from the player. Nothing lowers its health and it never dies.
class Wolf : public Companion {
 public:
  static void describe(Describer<Wolf>& d);

  void BotAI() override;
  void attack();
  void dieMethod() {}

 protected:
  void takeLastParts() override;

 private:
  void chase();
  void idleTriggers();
  void runTriggers();
  void setStoppingDistance(float d);

  Ref<Animator> anim;
};

}  // namespace kalkan
