#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kalkan {

class Engine;
class PlayerCharacter;
class SceneObject;

// What the autopilot is after. Everything is optional; the default fights whatever
// comes near and otherwise stands.
struct AutopilotGoal {
  // Where to walk when there is no fight: a point, or an object's path (followed as it
  // moves). The object wins when both are set and it exists.
  std::optional<Vec3> walkTo;
  std::string walkToObject;
  float arriveDistance = 1.0f;
  // Once arrived, stand until the goal is this far away (a goal that walks on): below
  // arriveDistance it counts as arriveDistance.
  float resumeDistance = 0.0f;

  // Engage the nearest living "Enemy" within engageDistance of the hero.
  bool fight = true;
  float engageDistance = 30.0f;
  // When set and true, any living enemy is worth the walk, however far, once none has
  // come within engageDistance for a few seconds (the zone is taken and the survivors
  // must fall).
  std::function<bool(Engine&)> hunt;
  // Holding ground: with holdRadius > 0 (and no hunt on), foes farther than that from
  // holdCentre are left to come, so a fight never draws the hero out of it.
  Vec3 holdCentre;
  float holdRadius = 0.0f;
  // Seconds between two taps of the strike button.
  float strikeInterval = 0.3f;

  // Buttons (object paths) tapped whenever they show, in list order: menu buttons.
  std::vector<std::string> menuButtons;
  // Unscaled seconds between two menu taps.
  float tapInterval = 1.0f;

  // Drinking a draught when health falls below healBelow (a fraction of the maximum),
  // at most once every healCooldown seconds: a tap on healTap (a button path), else a
  // call of healCall ("path#Type.Operation"), else the heal function.
  float healBelow = 0.35f;
  float healCooldown = 5.0f;
  std::string healTap;
  std::string healCall;
  std::function<void(Engine&)> heal;
  // Whether a draught is left, as the counter on screen tells a player; unset means yes.
  std::function<bool(Engine&)> canHeal;

  // Riding: with a horse and its mount button, walk to the horse, tap the button, ride
  // to the walk goal and tap the dismount button there, once per level.
  std::string horse;           // the horse's object path
  std::string mountButton;     // shown while on foot
  std::string dismountButton;  // shown while riding
  float mountReach = 2.5f;

  // Weapons: with the switch button set, a foe farther than bowBeyond (and within
  // shootDistance) is shot with the bow while arrows are left (canShoot; unset means
  // yes); a nearer one gets the sword. The switch button is tapped to change hands.
  std::string switchButton;
  float bowBeyond = 7.0f;
  float shootDistance = 20.0f;
  std::function<bool(Engine&)> canShoot;
};

// Plays like a person, through the same inputs a person has: it pushes the joystick
// axes, taps the virtual buttons ("RB" to strike, "LT" held to aim a bow), and taps
// on-screen buttons (a pointer press and release on the button's object). Call update()
// once per frame, before the engine's step; it reads the world as the last frame left
// it. It draws no random numbers, so a run with a seed plays the same every time.
//
// Each frame, first match wins: tap a shown menu button; drink when health is low; fight
// the nearest enemy (walk up, turn to face, strike; with a bow in hand, aim and shoot
// from where it stands; switch weapons by the foe's distance); ride to the goal the
// first time; walk to the goal; stand.
class Autopilot {
 public:
  explicit Autopilot(Engine& engine);
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  void setGoal(AutopilotGoal goal);
  const AutopilotGoal& goal() const { return goal_; }
  void update();
  // Lets go of every input it holds (the joystick centred, buttons up).
  void release();

  // "idle", "walk", "fight", "heal", "tap"; and counters for reports and tests.
  const std::string& activity() const { return activity_; }
  int strikes() const { return strikes_; }
  int taps() const { return taps_; }
  int heals() const { return heals_; }
  int switches() const { return switches_; }
  int shots() const { return shots_; }
  bool rode() const { return rode_; }
  // Told when the activity changes, with a short description ("fight Soldier").
  std::function<void(const std::string&)> onActivity;

 private:
  bool tapMenu(double now);
  bool healIfLow(PlayerCharacter& hero, double now);
  bool fight(PlayerCharacter& hero, double now);
  bool walk(PlayerCharacter& hero);
  bool ride(PlayerCharacter& hero, double real);
  // Taps the switch button when the weapon in hand is not the one wanted.
  bool switchWeapon(PlayerCharacter& hero, bool wantBow, double real);
  bool tapIfShown(const std::string& path, double real);
  void steer(PlayerCharacter& hero, const Vec3& worldDir, float strength);
  // The way to walk from `here` towards `target`, round the walls.
  Vec3 wayTo(const Vec3& here, const Vec3& target);
  void tap(SceneObject& o);
  bool callOp(const std::string& ref);
  void setActivity(const std::string& what, const std::string& detail = {});

  Engine& engine_;
  AutopilotGoal goal_;
  std::string activity_ = "idle";
  std::string detail_;
  std::vector<Vec3> corners_;  // scratch for path queries
  bool strikeHeld_ = false;
  bool aimHeld_ = false;
  bool stickSet_ = false;
  double lastStrike_ = -1e9;
  double lastEngaged_ = -1e9;  // the last frame with a foe to fight
  double huntSince_ = -1;      // when the goal first allowed hunting
  double lastTap_ = -1e9;
  double lastHeal_ = -1e9;
  int strikes_ = 0;
  int taps_ = 0;
  int heals_ = 0;
  int switches_ = 0;
  int shots_ = 0;
  bool rode_ = false;
  int mountTaps_ = 0;
};

}  // namespace kalkan
