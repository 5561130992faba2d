#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class AudioSource;
class BoxShape;
class NavAgent;

// What the companions fighting on the player's side (Bot, Wolf) share: the settings and
// state below, the search for the nearest "Enemy" every 3 s (the first after 1 s), the
// decision tick every 0.1 s (the first after 1 s), and swallowing arrows that touch them.
//
// Between two searches a tick works on the remembered enemy. One that left the scene
// (destroyed, or on its way out this frame) is never touched: the tick then acts as with
// no enemy remembered, following or standing by the player, until the next search.
class Companion : public Component {
 public:
  void onStart() override;
  void onZoneEnter(Collider& other) override;
  void onContact(Contact& c) override;

  void EnemyCatch();
  virtual void BotAI() = 0;
  bool isDead() const { return health <= 0.0f; }
  static float Distance(const Vec3& a, const Vec3& b);

  SceneObject* enemy() const;
  bool hitBoxOn() const;

  // Settings.
  float range = 2.0f;        // striking distance to the nearest enemy
  float range2 = 5.0f;       // closer to the player than this, stand idle
  int rangeOfTheView = 10;   // sight distance to the nearest enemy
  float maxHealth = 100.0f;

  bool impacted = false;
  float health = 0.0f;
  Ref<SceneObject> player;

 protected:
  template <class T>
  static void describeShared(Describer<T>& d) {
    d.field("range", &Companion::range)
        .field("range2", &Companion::range2)
        .field("rangeOfTheView", &Companion::rangeOfTheView)
        .field("maxHealth", &Companion::maxHealth)
        .state("impacted", &Companion::impacted)
        .state("health", &Companion::health)
        .state("player", &Companion::player)
        .state("EnemyClose", &Companion::EnemyClose)
        .op("EnemyCatch", &Companion::EnemyCatch)
        .op("BotAI", &Companion::BotAI);  // virtual: each kind runs its own
  }
  // Start steps between taking the box and the first repeating call (the bot's clip
  // player comes before the box, the wolf's animator after everything).
  virtual void takeOwnParts() {}
  virtual void takeLastParts() {}

  SceneObject* FindClosestEnemy() const;
  bool inRange() const;
  bool seePlayer() const;
  float enemyDistance() const;
  float playerDistance() const;
  void setBox(bool on);
  // Turns to the enemy on the horizontal plane.
  void faceEnemy();
  void goTo(const Vec3& p);

  Ref<NavAgent> agent;
  Ref<SceneObject> EnemyClose;
  Ref<BoxShape> box;
  Ref<AudioSource> aud;
};

}  // namespace kalkan
