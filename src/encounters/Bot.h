#pragma once
#include <string>

#include "encounters/Companion.h"
#include "platform/reflect/Assets.h"

namespace kalkan {

class ClipPlayer;

// A humanoid companion soldier (see Companion for the search and the shared settings).
// Each tick, with an enemy remembered: dying at health 0; chasing it within sight;
// striking it within reach (the hit box comes on once the attack clip passes 90 % of
// its length, and stays on through repeated strikes until a tick takes another path);
// out of sight, following the player, or standing idle near the player or while the
// player swims. With no enemy: following the player, or idle within range2. Dying plays
// `dead` and removes the bot once that clip passes 90 %.
class Bot : public Companion {
 public:
  static void describe(Describer<Bot>& d);

  void BotAI() override;
  void attack();
  // A blow: health drops (never below 0) and blood flows. Scene data may bind it.
  void getHit(int damage);
  void KanAksin();

  std::string run = "Run";
  std::string idle = "Idle";
  std::string dead = "Dead";
  std::string attackClip = "Attack";
  AudioClip AtakSesi;
  bool soundplayed = false;
  Template blood;
  Vec3 kan;

 protected:
  void takeOwnParts() override;

 private:
  void chase();
  void dieMethod();
  void crossFade(const std::string& clip);
  float clipTime(const std::string& clip, float* length) const;

  Ref<ClipPlayer> anim;
};

}  // namespace kalkan
