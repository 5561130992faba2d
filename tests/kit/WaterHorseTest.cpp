/*
 * Moves a hero and a horse in and out of trigger volumes and checks swimming, diving and riding.
 * Positions are set directly, and a short run must follow, because a swim starts or ends while the
 * engine steps and not inside setPosition(). Two kinds of callback are watched: hooks, fetched for
 * a given engine, and events on the component. A mounted hero has its place dictated by the horse,
 * and the stick then steers the horse.
 */
#include <gtest/gtest.h>

#include "kit/KitWorld.h"
#include "platform/kit/Horse.h"
#include "platform/kit/HorseDamageable.h"
#include "platform/kit/SwimmingAction.h"
#include "platform/scene/Layers.h"

using namespace kalkan;
using kalkan::test::KitWorld;

namespace {
// Builds a trigger volume 10 units wide and deep. At the default z of 20 it does not reach a hero
// at the origin. Name and layer are separate parameters because either can mark the volume as
// water.
std::string water(const std::string& name, const std::string& layer, const std::string& pos = "[0, 0, 20]") {
  return R"({"name": ")" + name + R"(", "layer": ")" + layer + R"(", "position": )" + pos +
         R"(, "components": [{"type": "BoxShape", "size": [10, 4, 10], "isTrigger": true}]})";
}
}  // namespace

TEST(KitWater, SwimmingHooksRunOnEnteringAndLeavingWater) {
  struct Case {
    std::string name, layer;
    bool swims;
  } cases[] = {{"Water", "Triggers", true}, {"Lake", "Water", true}, {"Pond", "Default", false}};
  for (const auto& c : cases) {
    KitWorld w;
    w.loadScene("[" + KitWorld::hero() + ", " + water(c.name, c.layer) + "]");
    std::vector<std::string> calls;
    auto& hooks = SwimmingAction::hooks(*w.engine);
    // The hook notes the swimming state it sees, which fixes the order: the state changes first,
    // then the hook runs, then the event. That is why the exit hook is expected to log a plain
    // "exit".
    hooks.enterWater = [&](SwimmingAction& s) { calls.push_back(s.isSwimming() ? "enter(swimming)" : "enter"); };
    hooks.exitWater = [&](SwimmingAction& s) { calls.push_back(s.isSwimming() ? "exit(swimming)" : "exit"); };
    auto* swim = w.comp<SwimmingAction>("Hero");
    swim->onEnterWater.addListener([&] { calls.push_back("event enter"); });
    swim->onExitWater.addListener([&] { calls.push_back("event exit"); });

    w.obj("Hero")->setPosition({0, 0, 20});
    w.run(0.1f);
    EXPECT_EQ(swim->isSwimming(), c.swims) << c.name;
    if (c.swims) {
      EXPECT_EQ(calls, (std::vector<std::string>{"enter(swimming)", "event enter"}));
      EXPECT_TRUE(w.heroChar().isSwimming());
      EXPECT_FALSE(w.heroChar().canAttack());
    }
    w.obj("Hero")->setPosition({0, 0, 0});
    w.run(0.1f);
    EXPECT_FALSE(swim->isSwimming());
    if (c.swims) EXPECT_EQ(calls, (std::vector<std::string>{"enter(swimming)", "event enter", "exit", "event exit"}));
    else EXPECT_TRUE(calls.empty());
  }
}

TEST(KitWater, WaterThatVanishesUnderTheHeroEndsTheSwim) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero("[0, 0, 20]") + ", " + water("Water", "Triggers") + "]");
  int exits = 0;
  SwimmingAction::hooks(*w.engine).exitWater = [&](SwimmingAction&) { ++exits; };
  w.run(0.1f);
  ASSERT_TRUE(w.comp<SwimmingAction>("Hero")->isSwimming());
  // The hero does not move, so the swim has to end because the volume is gone and not because its
  // edge was crossed.
  w.obj("Water")->setActive(false);
  w.run(0.1f);
  EXPECT_FALSE(w.comp<SwimmingAction>("Hero")->isSwimming());
  EXPECT_EQ(exits, 1);
}

TEST(KitWater, DiveEventOnlyWhileSwimmingAndAllowed) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero("[0, 0, 20]") + ", " + water("Water", "Triggers") + "]");
  auto* swim = w.comp<SwimmingAction>("Hero");
  int dives = 0;
  swim->onDive.addListener([&] { ++dives; });
  // The hero is placed in the water, but no frame has run yet, so it is not swimming and the dive
  // is ignored.
  swim->dive();
  EXPECT_EQ(dives, 0);
  w.run(0.1f);
  // This is the one dive that counts: the hero swims and no canDive hook is set, so diving is
  // allowed by default.
  swim->dive();
  bool allowed = false;
  SwimmingAction::hooks(*w.engine).canDive = [&](SwimmingAction&) { return allowed; };
  // The hook now answers false, so the count stays at 1.
  swim->dive();
  EXPECT_EQ(dives, 1);
}

TEST(KitHorse, MountAndDismountRaiseTheirEventsAndTheHorseCarriesTheHero) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero() + R"(,
    {"name": "Horse", "position": [3, 0, 0], "components": [
      {"type": "Horse", "speed": 8, "saddleHeight": 1.2},
      {"type": "HorseDamageable"},
      {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.6, "height": 2}]}])");
  auto* horse = w.comp<Horse>("Horse");
  std::vector<std::string> events;
  horse->onMount.addListener([&] { events.push_back("mount"); });
  horse->onDismount.addListener([&] { events.push_back("dismount"); });

  ASSERT_TRUE(horse->mount());
  EXPECT_FALSE(horse->mount()) << "the saddle is taken";
  EXPECT_TRUE(w.heroChar().isMounted());
  // The rider sits at the horse's position raised by saddleHeight: x 3 from the horse, y 1.2 from
  // the saddle.
  EXPECT_NEAR(distance(w.obj("Hero")->position(), {3, 1.2f, 0}), 0.0f, 1e-4f);

  w.input().setJoystick({0, 1});
  w.run(1.0f);
  EXPECT_NEAR(w.obj("Horse")->position().z, 8.0f, 0.2f);
  // The tolerance is far tighter than for the distance ridden, since the hero must sit exactly on
  // the horse after the frame and not trail one step behind.
  EXPECT_NEAR(w.obj("Hero")->position().z, w.obj("Horse")->position().z, 1e-4f);
  EXPECT_NEAR(w.obj("Hero")->position().y, 1.2f, 1e-4f);

  w.input().setJoystick({0, 0});
  horse->dismount();
  // A second dismount has no rider to set down and must not raise the event again.
  horse->dismount();
  EXPECT_EQ(events, (std::vector<std::string>{"mount", "dismount"}));
  EXPECT_FALSE(w.heroChar().isMounted());
  EXPECT_NEAR(w.obj("Hero")->position().y, 0.0f, 1e-4f);
  // The capsule radii, 0.6 and 0.4, add up to 1.0, so a larger distance means that hero and horse
  // do not overlap.
  EXPECT_GT(distance(w.obj("Hero")->position(), w.obj("Horse")->position()), 1.0f);

  // The dead do not ride.
  w.heroChar().damage(1000);
  EXPECT_FALSE(horse->mount());
  // A refused mount raises no event.
  EXPECT_EQ(events.size(), 2u);
}

TEST(KitHorse, SwimmingHorseCallsTheDamageableHooksThroughSceneData) {
  KitWorld w;
  w.loadScene("[" + KitWorld::hero() + ", " + water("Water", "Water", "[0, 0, 30]") + R"(,
    {"name": "Horse", "components": [
      {"type": "Horse", "onStartSwimming": [{"call": "Horse#HorseDamageable.SwimEnter"}],
                        "onStopSwimming": [{"call": "Horse#HorseDamageable.SwimExit"}]},
      {"type": "HorseDamageable"},
      {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.6, "height": 2}]}])");
  std::vector<std::string> calls;
  auto& hooks = HorseDamageable::hooks(*w.engine);
  hooks.swimEnter = [&](HorseDamageable&) { calls.push_back("enter"); };
  hooks.swimExit = [&](HorseDamageable&) { calls.push_back("exit"); };
  w.obj("Horse")->setPosition({0, 0, 30});
  w.run(0.1f);
  EXPECT_TRUE(w.comp<HorseDamageable>("Horse")->isSwimming());
  // Water on another layer (the hero's, on foot) does not make the horse swim.
  w.obj("Water")->setLayer(layerIndex("Triggers"));
  w.obj("Horse")->setPosition({0, 0, 0});
  // The horse needs frames outside the volume, so that coming back is a fresh entry that could
  // start a swim.
  w.run(0.1f);
  w.obj("Horse")->setPosition({0, 0, 30});
  w.run(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit"}));
  EXPECT_FALSE(w.comp<Horse>("Horse")->isSwimming());
}
