#include "app/pilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/ui/Layout.h"
#include "platform/kit/Horse.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInputController.h"
#include "platform/kit/ThirdPersonCamera.h"
#include "platform/nav/NavWorld.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/ObjectRef.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Button.h"
#include "platform/scene/Screen.h"

namespace kalkan {

namespace {
constexpr const char* kStrike = "RB";
constexpr const char* kAim = "LT";
constexpr float kFacingDegrees = 20.0f;
constexpr float kHuntDistance = 1000.0f;
constexpr double kHuntAfter = 5.0;

// The autopilot's inputs go unrecorded: a recording writes its switch and the replay runs
// it again.
struct Unrecorded {
  explicit Unrecorded(Engine& e) : input(e.module<Input>()), screen(e.module<Screen>()) { screen.hideDrivers(true); }
  ~Unrecorded() { screen.hideDrivers(false); }
  Input::Unobserved input;
  Screen& screen;
};

Vec3 flat(Vec3 v) {
  v.y = 0;
  return v;
}
}  // namespace

Autopilot::Autopilot(Engine& engine) : engine_(engine) {}

Autopilot::~Autopilot() = default;

void Autopilot::setGoal(AutopilotGoal goal) { goal_ = std::move(goal); }

void Autopilot::setActivity(const std::string& what, const std::string& detail) {
  if (what == activity_ && detail == detail_) return;
  activity_ = what;
  detail_ = detail;
  if (onActivity) onActivity(detail.empty() ? what : what + " " + detail);
}

void Autopilot::release() {
  Unrecorded quiet(engine_);
  Input& in = engine_.module<Input>();
  if (stickSet_) in.setJoystick({0, 0});
  if (strikeHeld_) in.setButtonUp(kStrike);
  if (aimHeld_) in.setButtonUp(kAim);
  stickSet_ = strikeHeld_ = aimHeld_ = false;
}

void Autopilot::update() {
  Unrecorded quiet(engine_);
  Input& in = engine_.module<Input>();
  double now = engine_.clock().time();
  double real = engine_.clock().realTime();
  // A tap lasts one frame: let go of the strike button pressed on the last one.
  if (strikeHeld_) {
    in.setButtonUp(kStrike);
    strikeHeld_ = false;
  }
  if (tapMenu(real)) return;
  PlayerCharacter* hero = engine_.findFirst<PlayerCharacter>();
  if (!hero || hero->isDead()) {
    release();
    setActivity("idle");
    return;
  }
  if (healIfLow(*hero, now)) return;
  if (goal_.fight && fight(*hero, now)) return;
  if (aimHeld_) {
    in.setButtonUp(kAim);
    aimHeld_ = false;
  }
  if (ride(*hero, engine_.clock().realTime())) return;
  if (walk(*hero)) return;
  if (stickSet_) {
    in.setJoystick({0, 0});
    stickSet_ = false;
  }
  setActivity("idle");
}

bool Autopilot::tapMenu(double real) {
  if (goal_.menuButtons.empty() || real - lastTap_ < goal_.tapInterval) return false;
  for (const auto& path : goal_.menuButtons) {
    SceneObject* o = engine_.findAny(path);
    if (!o || !o->active()) continue;
    if (Button* b = o->component<Button>(); b && !b->interactable()) continue;
    // A button under an open panel cannot be reached, as for a player.
    if (o->component<Button>() && coverOf(engine_, *o)) continue;
    release();
    setActivity("tap", path);
    tap(*o);
    lastTap_ = real;
    return true;
  }
  return false;
}

// A finger on the object: its Button clicks (when interactable, as for a player), and
// anything else listening to the pointer there hears a press and release.
void Autopilot::tap(SceneObject& o) {
  if (o.component<Button>()) {
    tapWidget(engine_, o);
  } else {
    Input& in = engine_.module<Input>();
    in.pressOn(&o);
    in.release();
  }
  ++taps_;
}

bool Autopilot::callOp(const std::string& ref) {
  const ObjectRef r = parseRef(ref);
  if (!r.hasMember) return false;
  SceneObject* o = engine_.findAny(r.path);
  const TypeInfo* type = engine_.types().find(r.type);
  if (!o || !type) return false;
  Component* c = o->component(*type);
  const OpInfo* op = c ? c->typeInfo().op(r.member) : nullptr;
  if (!op) return false;
  op->call(*c, Arg{});
  return true;
}

bool Autopilot::healIfLow(PlayerCharacter& hero, double now) {
  if (hero.healthFraction() >= goal_.healBelow || now - lastHeal_ < goal_.healCooldown) return false;
  if (goal_.canHeal && !goal_.canHeal(engine_)) return false;
  bool acted = false;
  if (!goal_.healTap.empty()) {
    if (SceneObject* o = engine_.findAny(goal_.healTap); o && o->active()) {
      tap(*o);
      acted = true;
    }
  } else if (!goal_.healCall.empty()) {
    acted = callOp(goal_.healCall);
  } else if (goal_.heal) {
    goal_.heal(engine_);
    acted = true;
  }
  lastHeal_ = now;  // an attempt that found no button waits out the cooldown too
  if (!acted) return false;
  ++heals_;
  setActivity("heal");
  return true;
}

void Autopilot::steer(PlayerCharacter& hero, const Vec3& worldDir, float strength) {
  Vec3 d = flat(worldDir).normalized() * clampf(strength, 0.0f, 1.0f);
  // The joystick is read relative to the camera: undo its yaw.
  if (auto* pic = hero.object().component<PlayerInputController>())
    if (ThirdPersonCamera* cam = pic->camera()) d = Quat::euler(0.0f, -cam->yaw(), 0.0f) * d;
  engine_.module<Input>().setJoystick({d.x, d.z});
  stickSet_ = d.sqrMagnitude() > 0.0f;
}

bool Autopilot::fight(PlayerCharacter& hero, double now) {
  Vec3 here = hero.object().position();
  SceneObject* foe = nullptr;
  const bool archer = !goal_.switchButton.empty() && (!goal_.canShoot || goal_.canShoot(engine_));
  // The survivors come to the hero by themselves; only when none has for a while does it
  // go after them (one stuck behind a wall, say) instead of running into a crowd.
  if (huntSince_ < 0 && goal_.hunt && goal_.hunt(engine_)) huntSince_ = now;
  const bool hunting = huntSince_ >= 0 && now - std::max(lastEngaged_, huntSince_) >= kHuntAfter;
  const float engage = hunting ? kHuntDistance : goal_.engageDistance;
  const bool holding = !hunting && goal_.holdRadius > 0 &&
                       sqrDistance(flat(here), flat(goal_.holdCentre)) <= goal_.holdRadius * goal_.holdRadius;
  const float sight = archer ? std::max(engage, goal_.shootDistance) : engage;
  float best = sight * sight;
  for (SceneObject* e : engine_.findWithTag("Enemy")) {
    auto* h = e->component<HealthController>();
    if (!h || h->isDead()) continue;
    float d2 = sqrDistance(flat(e->position()), flat(here));
    // Beyond the held ground only an arrow from where the hero stands reaches.
    const float shot = hero.arrowRange * 0.8f;
    if (holding && sqrDistance(flat(e->position()), flat(goal_.holdCentre)) > goal_.holdRadius * goal_.holdRadius &&
        !(archer && d2 <= shot * shot))
      continue;
    if (d2 < best) {  // strict: on a tie the first in the engine's list wins
      best = d2;
      foe = e;
    }
  }
  if (!foe) return false;
  // A hunt goes on until a foe is near: the walk after a far one is no engagement.
  if (!hunting || best <= goal_.engageDistance * goal_.engageDistance) lastEngaged_ = now;
  Input& in = engine_.module<Input>();
  Vec3 to = flat(foe->position() - here);
  float dist = to.magnitude();
  if (!goal_.switchButton.empty() && switchWeapon(hero, archer && dist > goal_.bowBeyond, engine_.clock().realTime()))
    return true;
  // Out of melee distance a foe is only worth a fight with the bow in hand.
  if (dist > engage && !hero.bowInHand()) return false;
  setActivity("fight", foe->name());
  // Riding, the horse's heading is the hero's.
  Horse* horse = hero.mountedHorse();
  Vec3 fwd = flat(horse ? horse->object().forward() : hero.object().forward()).normalized();
  float off = std::acos(clampf(dot(fwd, to.normalized()), -1.0f, 1.0f)) * kRad2Deg;
  bool bow = hero.bowInHand();
  bool inReach = bow ? dist <= std::min(hero.arrowRange * 0.8f, sight) : dist <= hero.attackReach * 0.8f;
  if (!inReach) {
    steer(hero, wayTo(here, foe->position()), 1.0f);
  } else if (off > kFacingDegrees) {
    // A small push turns the hero with hardly a step.
    steer(hero, to, 0.2f);
  } else if (stickSet_) {
    in.setJoystick({0, 0});
    stickSet_ = false;
  }
  if (bow && !aimHeld_) {
    in.setButtonDown(kAim);
    aimHeld_ = true;
  } else if (!bow && aimHeld_) {
    in.setButtonUp(kAim);
    aimHeld_ = false;
  }
  if (inReach && off <= kFacingDegrees && now - lastStrike_ >= goal_.strikeInterval) {
    in.setButtonDown(kStrike);
    strikeHeld_ = true;
    lastStrike_ = now;
    ++strikes_;
    if (bow) ++shots_;
  }
  return true;
}

bool Autopilot::tapIfShown(const std::string& path, double real) {
  SceneObject* o = engine_.findAny(path);
  if (!o || !o->active() || real - lastTap_ < goal_.tapInterval) return false;
  if (Button* b = o->component<Button>(); b && !b->interactable()) return false;
  release();
  tap(*o);
  lastTap_ = real;
  return true;
}

bool Autopilot::switchWeapon(PlayerCharacter& hero, bool wantBow, double real) {
  if (hero.bowInHand() == wantBow || hero.isSwimming()) return false;
  // The button rests after each switch; meanwhile fight with what is in hand.
  if (!tapIfShown(goal_.switchButton, real)) return false;
  ++switches_;
  setActivity("switch", wantBow ? "to the bow" : "to the sword");
  return true;
}

bool Autopilot::ride(PlayerCharacter& hero, double real) {
  if (goal_.horse.empty() || goal_.mountButton.empty() || goal_.dismountButton.empty() || rode_) return false;
  std::optional<Vec3> target = goal_.walkTo;
  if (!goal_.walkToObject.empty())
    if (SceneObject* o = engine_.findAny(goal_.walkToObject)) target = o->position();
  SceneObject* horse = engine_.findAny(goal_.horse);
  if (!target || !horse) return false;
  if (hero.isMounted()) {
    Vec3 to = flat(*target - hero.object().position());
    if (to.magnitude() > goal_.arriveDistance) {
      setActivity("ride");
      steer(hero, wayTo(hero.object().position(), *target), 1.0f);
      return true;
    }
    if (stickSet_) {
      engine_.module<Input>().setJoystick({0, 0});
      stickSet_ = false;
    }
    // The horseback panel shows 2 s after mounting; wait for it.
    if (tapIfShown(goal_.dismountButton, real)) {
      rode_ = true;
      setActivity("dismount");
    }
    return true;
  }
  Vec3 to = flat(horse->position() - hero.object().position());
  if (to.magnitude() > goal_.mountReach) {
    setActivity("walk", "to the horse");
    steer(hero, wayTo(hero.object().position(), horse->position()), 1.0f);
    return true;
  }
  if (stickSet_) {
    engine_.module<Input>().setJoystick({0, 0});
    stickSet_ = false;
  }
  // A horse that will not take the hero is given up after a few tries.
  if (mountTaps_ >= 3) {
    rode_ = true;
    return false;
  }
  if (tapIfShown(goal_.mountButton, real)) {
    ++mountTaps_;
    setActivity("mount");
  }
  return true;
}

bool Autopilot::walk(PlayerCharacter& hero) {
  std::optional<Vec3> target = goal_.walkTo;
  if (!goal_.walkToObject.empty())
    if (SceneObject* o = engine_.findAny(goal_.walkToObject)) target = o->position();
  if (!target) return false;
  Vec3 to = flat(*target - hero.object().position());
  const bool walking = activity_ == "walk";
  if (to.magnitude() <= (walking ? goal_.arriveDistance : std::max(goal_.arriveDistance, goal_.resumeDistance)))
    return false;
  setActivity("walk");
  steer(hero, wayTo(hero.object().position(), *target), 1.0f);
  return true;
}

Vec3 Autopilot::wayTo(const Vec3& here, const Vec3& target) {
  // Round walls by the scene's navigation mesh: head for the first turn of the path that is
  // not underfoot; straight on where there is no mesh or no path.
  auto* nav = &NavWorld::of(engine_);
  if (nav->findPath(here, target, corners_))
    for (const Vec3& c : corners_) {
      const Vec3 to = flat(c - here);
      if (to.magnitude() > 0.3f) return to;
    }
  return flat(target - here);
}

}  // namespace kalkan
