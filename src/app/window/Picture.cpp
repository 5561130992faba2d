/*
 * Tells the scene painter how to show game objects: it turns an object's components, and for a few
 * objects the name, into a Figure with kind, colour, size, health and recent blows. kindOf picks
 * the figure, figureOf widens it to the capsule, and gamePictureHooks hands that out together with
 * hooks for health, arrows, capture zones and the road. The hooks keep no state of their own, so
 * an answer reflects the scene at the moment of the call. writeScreenshot draws one picture with
 * the painter it is given and saves it as a PNG.
 */
#include "app/window/Picture.h"

#include <typeinfo>

#include "encounters/Bot.h"
#include "encounters/CaptureSystem.h"
#include "encounters/Catapult.h"
#include "encounters/Eagle.h"
#include "encounters/Geyik.h"
#include "encounters/Halk.h"
#include "encounters/Triggers.h"
#include "encounters/Wolf.h"
#include "encounters/twinkle.h"
#include "flow/Progress.h"
#include "platform/kit/ArrowProjectile.h"
#include "platform/kit/HealthController.h"
#include "platform/kit/Horse.h"
#include "platform/kit/ItemManager.h"
#include "platform/kit/MeleeSoldierAI.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/nav/NavObstacle.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Slider.h"
#include "progression/Choosen.h"

namespace kalkan {

namespace {

// The soldiers' look by template: the plain ones in red, the heavier ones darker and
// helmeted, the best with gold helmets.
struct SoldierLook {
  const char* name;
  Color body;
  std::optional<Color> helmet;
  bool spear;
};
const Color kIron{0.55f, 0.57f, 0.62f, 1}, kGold{0.95f, 0.75f, 0.2f, 1};
const SoldierLook kSoldiers[] = {
    {"Soldier", {0.85f, 0.15f, 0.12f, 1}, std::nullopt, false},
    {"TournamentSoldier1", {0.85f, 0.15f, 0.12f, 1}, std::nullopt, false},
    {"HeavySoldier", {0.55f, 0.08f, 0.08f, 1}, kIron, false}, {"Raider", {0.85f, 0.4f, 0.12f, 1}, std::nullopt, false},
    {"Spearman", {0.75f, 0.12f, 0.3f, 1}, std::nullopt, true},  {"Veteran", {0.6f, 0.12f, 0.45f, 1}, kIron, false},
    {"Knight", {0.35f, 0.1f, 0.12f, 1}, kIron, false},          {"Champion", {0.25f, 0.05f, 0.1f, 1}, kGold, false},
    {"TournamentSoldier2", {0.55f, 0.08f, 0.08f, 1}, kIron, false},
    {"TournamentSoldier3", {0.35f, 0.1f, 0.12f, 1}, kGold, false}};

// Compares the exact run-time type, so a component of a class derived from T does not match. A new
// subclass of a listed component needs its own test in kindOf.
template <class T>
bool is(const Component& c) {
  return typeid(c) == typeid(T);
}

// Goes through the components in their stored order and returns at the first one it knows, so an
// object with two known components is drawn as the earlier one. Objects without any are then tried
// by name; nullopt means there is no figure to draw.
std::optional<Figure> kindOf(const SceneObject& o) {
  for (const auto& up : o.components()) {
    const Component& c = *up;
    Figure f;
    if (is<PlayerCharacter>(c)) {
      const auto& hero = static_cast<const PlayerCharacter&>(c);
      f.kind = Figure::Kind::Hero;
      f.health = hero.healthFraction();
      f.points = hero.getCurrentHealth();
      f.bow = hero.bowInHand();
      // Bow and sword exclude each other: with no bow in hand the hero is drawn with a sword.
      f.sword = !f.bow;
      if (const auto* items = o.component<ItemManager>()) f.shield = items->equipped(1) != nullptr;
      f.struckAt = hero.lastAttackTime();
      f.reach = hero.attackReach;
      f.hitAmount = hero.lastLoss();
      f.hitAt = hero.lostAt();
      f.fellAt = hero.fellAt();
      // The chosen hero's colour.
      const Prefs& prefs = o.engine().prefs();
      // Harvek is tested first and wins if both flags are set; with neither, the Figure's default
      // colour stays.
      if (isFlagSet(prefs, Choosen::kHarvekKey)) f.color = Color{0.95f, 0.55f, 0.15f, 1};
      else if (isFlagSet(prefs, Choosen::kKorselKey)) f.color = Color{0.62f, 0.38f, 0.9f, 1};
      return f;
    }
    if (is<MeleeSoldierAI>(c)) {
      const auto& s = static_cast<const MeleeSoldierAI&>(c);
      f.kind = Figure::Kind::Soldier;
      f.health = s.healthFraction();
      f.points = s.getCurrentHealth();
      // Sword and shield are the starting point. The look found below may trade the sword for a
      // spear, but the shield stays.
      f.sword = f.shield = true;
      f.struckAt = s.lastAttackTime();
      f.reach = s.attackRange;
      f.hitAmount = s.lastLoss();
      f.hitAt = s.lostAt();
      f.fellAt = s.fellAt();
      // The look of the template the soldier was copied from (its name), else a plain one.
      f.color = kSoldiers[0].body;
      // The whole name must match. A "Spearman" gets the spear and loses the sword, a "Knight"
      // gets an iron helmet, and an unlisted name keeps the plain red without a helmet.
      for (const auto& look : kSoldiers)
        if (o.name() == look.name) {
          f.color = look.body;
          f.helmet = look.helmet;
          f.spear = look.spear;
          f.sword = !look.spear;
          break;
        }
      return f;
    }
    if (is<Bot>(c) || is<Wolf>(c)) {
      const auto& m = static_cast<const Companion&>(c);
      f.kind = is<Bot>(c) ? Figure::Kind::Companion : Figure::Kind::Wolf;
      f.points = m.health;
      // With maxHealth at 0 the fraction is left empty instead of dividing by zero; 30 of 120
      // gives 0.25.
      f.health = m.maxHealth > 0 ? std::optional<float>(m.health / m.maxHealth) : std::nullopt;
      f.sword = f.shield = f.kind == Figure::Kind::Companion;
      if (f.kind == Figure::Kind::Companion) f.color = Color{0.1f, 0.75f, 0.72f, 1};
      if (f.kind == Figure::Kind::Wolf) {
        f.color = Color{0.58f, 0.58f, 0.62f, 1};
        f.radius = 0.6f;
      }
      // While the hit box is on, the blow is dated to the present moment, so it is fresh at every
      // call; once it is off, struckAt keeps its default.
      if (m.hitBoxOn()) f.struckAt = o.engine().clock().time();
      return f;
    }
    if (is<Horse>(c)) {
      f.kind = Figure::Kind::Horse;
      f.color = Color{0.52f, 0.34f, 0.18f, 1};
      f.radius = 0.8f;
      f.ridden = static_cast<const Horse&>(c).rider() != nullptr;
      return f;
    }
    if (is<Geyik>(c)) {
      f.kind = Figure::Kind::Deer;
      f.color = Color{0.78f, 0.56f, 0.3f, 1};
      f.radius = 0.5f;
      return f;
    }
    if (is<Eagle>(c)) {
      f.kind = Figure::Kind::Eagle;
      f.radius = 0.5f;
      return f;
    }
    if (is<Halk>(c) || is<Halk2>(c)) {
      f.kind = Figure::Kind::Villager;
      return f;
    }
    if (is<ArrowProjectile>(c)) {
      f.kind = Figure::Kind::Arrow;
      return f;
    }
    if (is<Catapult>(c)) {
      f.kind = Figure::Kind::Catapult;
      f.radius = 1.0f;
      return f;
    }
    if (is<twinkle>(c)) {
      f.kind = Figure::Kind::Torch;
      f.radius = 0.3f;
      return f;
    }
    if (is<SpeedUp>(c)) {
      f.kind = Figure::Kind::Cart;
      return f;
    }
  }
  // The catapult's stone; the gates in the walls.
  if (o.name() == "Stone" && o.parent() && o.parent()->name() == "Catapult") {
    Figure f;
    f.kind = Figure::Kind::Bolt;
    f.radius = 0.35f;
    return f;
  }
  // rfind from position 0 tests only the beginning of the name: "GateLeft" matches, "OldGate" does
  // not.
  if (o.name().rfind("Gate", 0) == 0 || o.name() == "Leaf") {
    // Where there is an obstacle it decides alone: an open gate has no figure even if it also has
    // a collider. The collider test below serves gates without an obstacle.
    if (const auto* ob = o.component<NavObstacle>()) {
      // A gate's leaf: drawn while it bars the way.
      if (!ob->blocking) return std::nullopt;
      Figure f;
      f.kind = Figure::Kind::Door;
      Vec3 sc = o.worldScale();
      // The footprint on the ground: a size of 2 by 0.5 in x and z, under a scale of 3 and 2,
      // gives 6 by 1.
      f.extent = {ob->size.x * sc.x, ob->size.z * sc.z};
      return f;
    }
    if (o.component<Collider>()) {
      Figure f;
      f.kind = Figure::Kind::Door;
      return f;
    }
  }
  return std::nullopt;
}

std::optional<Figure> figureOf(const SceneObject& o) {
  std::optional<Figure> f = kindOf(o);
  // People are as wide as their capsules.
  if (f)
    for (const auto& up : o.components())
      if (typeid(*up) == typeid(CapsuleShape)) {
        // The radius can grow here but not shrink. A capsule of 0.5 gives 0.55 and one of 0.1
        // gives the floor of 0.2, while a wolf at 0.6 with a capsule of 0.4 (0.44) stays at 0.6.
        f->radius = std::max(f->radius, std::max(0.2f, static_cast<const CapsuleShape&>(*up).radius * 1.1f));
        break;
      }
  return f;
}

}  // namespace

PictureHooks gamePictureHooks() {
  PictureHooks h;
  h.figure = figureOf;
  h.health = [](const SceneObject& o) -> std::optional<float> {
    if (auto* hc = o.component<HealthController>()) return hc->healthFraction();
    return std::nullopt;
  };
  h.isArrow = [](const SceneObject& o) { return o.component<ArrowProjectile>() != nullptr; };
  h.isZone = [](const SceneObject& o) { return o.component<CaptureSystem>() != nullptr; };
  h.areaProgress = [](const SceneObject& o) -> std::optional<float> {
    auto* cs = o.component<CaptureSystem>();
    if (!cs) return std::nullopt;
    Slider* s = cs->captureSlider.tryGet();
    // With the slider missing or hidden, a captured zone still reports a full bar and any other
    // reports none.
    if (!s || !s->object().active()) return cs->isCaptured() ? std::optional<float>(1.0f) : std::nullopt;
    return s->normalizedValue();
  };
  h.road = [](Engine& e) {
    std::vector<Vec2> out;
    if (SceneObject* route = e.findAny("Route")) {
      // The road starts at the origin and follows Route's children in order, seen from above as x
      // and z. Without a Route the list stays empty.
      out.push_back({0, 0});
      for (SceneObject* w : route->children()) out.push_back({w->position().x, w->position().z});
    }
    return out;
  };
  return h;
}

bool writeScreenshot(Engine& engine, ScenePainter& painter, const std::filesystem::path& file, std::string& err,
                     int sizeFactor) {
  const int f = std::max(1, sizeFactor);
  // The Screen's own size is only read here; the picture alone grows. At 1280 by 720 a factor of 2
  // gives 2560 by 1440 pixels.
  Pixels pic(engine.module<Screen>().width() * f, engine.module<Screen>().height() * f);
  painter.draw(engine, pic);
  return writePng(file, pic, err);
}

}  // namespace kalkan
