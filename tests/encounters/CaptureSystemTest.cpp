/*
 * Drives one capture zone through the CaptureWorld fixture and checks both of its modes. In story
 * mode the hero's stay fills a bar, the capture runs finalEvent, and Survivors turns the living
 * soldiers into the experience the level still needs. In endless mode kills bring waves of
 * stronger soldiers until leaving or StopTournament ends the run and fills in the result texts. A
 * test makes its soldier templates first, then loads the zone with its JSON fields, and steps time
 * by frames so that it can place events one frame apart.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>

#include "encounters/CaptureWorld.h"
#include "platform/physics/Collider.h"

using namespace kalkan;
using kalkan::test::CaptureWorld;

namespace {

constexpr float kStep = CaptureWorld::kStep;

// A spawnTime of 100 s keeps soldiers out of a test that lasts only seconds, and finalEvent shows
// Canvas/Result so that the test can see it ran.
const char* kStory = R"("captureTime": 2, "spawnTime": 100, "enemyType": ["@A"],
    "finalEvent": [{"call": "Canvas/Result.SetActive", "arg": true}])";

}  // namespace

TEST(CaptureStory, LeavingOneFrameBeforeTheBarFillsCapturesNothingAndStaysCapturesOnce) {
  for (bool stay : {false, true}) {
    SCOPED_TRACE(stay ? "stays" : "steps out one frame early");
    CaptureWorld w;
    w.soldierTemplate("A");
    w.load(kStory, R"({"name": "Stray", "tag": "Enemy", "position": [0, 0, 40],
                       "components": [{"type": "BallShape", "radius": 0.5}]})");
    // The string follows the zone's state: 100 with no hero inside, 010 while he is in, 001 once
    // captured.
    EXPECT_EQ(w.markers(), "100");

    // Only the "Player" tag counts.
    w.obj("Stray")->setPosition({0, 0, 20});
    w.frames(3);
    EXPECT_FALSE(w.zone().spawnerActive);
    EXPECT_FALSE(w.obj("Canvas/Bar")->ownActive());

    w.enter();
    w.frames(1);
    ASSERT_TRUE(w.zone().spawnerActive);
    EXPECT_EQ(w.markers(), "010");
    EXPECT_TRUE(w.obj("Canvas/Bar")->ownActive());
    // Taken after the entry frame, from which the bar's two seconds run. The loop below looks one
    // step ahead, and its 1e-6 absorbs rounding: a next frame landing a hair under entered + 2
    // already counts as the completing one and is not run.
    const double entered = w.now();

    // The bar completes on the first frame at or after entered + 2: stop one short.
    while (w.now() + kStep < entered + 2.0 - 1e-6) w.frames(1);
    EXPECT_FALSE(w.zone().isCaptured());
    EXPECT_GT(w.bar().value(), 99.0f);
    EXPECT_LT(w.bar().value(), 100.0f);

    if (!stay) {
      w.leave();
      w.frames(1);  // the exit comes before the tweens of this frame
      EXPECT_FALSE(w.zone().isCaptured());
      EXPECT_FALSE(w.log().contains("Captured"));
      EXPECT_FLOAT_EQ(w.bar().value(), 0.0f);
      EXPECT_FALSE(w.obj("Canvas/Bar")->ownActive());
      EXPECT_FALSE(w.zone().spawnerActive);
      EXPECT_EQ(w.markers(), "100");
      // Three seconds outlast the 2 s capture, so a bar that kept filling after the exit would
      // show up as a capture here.
      w.run(3.0f);
      EXPECT_FALSE(w.zone().isCaptured());

      // Back in, the bar starts from 0 and needs the full two seconds again.
      w.enter();
      w.frames(1);
      // 1.9 s falls just short of the full stay and the further 0.2 s goes past it. A bar that
      // resumed near 100 would already capture in the first of these frames.
      w.run(1.9f);
      EXPECT_FALSE(w.zone().isCaptured());
      EXPECT_LT(w.bar().value(), 100.0f);
      w.run(0.2f);
      EXPECT_TRUE(w.zone().isCaptured());
      continue;
    }

    w.frames(1);
    EXPECT_TRUE(w.zone().isCaptured());
    EXPECT_EQ(w.log().count("Captured"), 1u);
    EXPECT_TRUE(w.obj("Canvas/Result")->ownActive()) << "finalEvent ran";
    EXPECT_FALSE(w.zone().spawnerActive);
    EXPECT_EQ(w.markers(), "001");
    EXPECT_FLOAT_EQ(w.bar().value(), 100.0f);
    EXPECT_TRUE(w.obj("Canvas/Bar/Captured")->ownActive());
    // With the collider off the zone hears of no exit, which is why the walk out below cannot undo
    // the capture.
    EXPECT_FALSE(w.obj("Zone")->component<Collider>()->enabled());

    // The zone can no longer be left: walking out changes nothing.
    w.leave();
    w.run(3.8f);
    EXPECT_EQ(w.markers(), "001");
    EXPECT_TRUE(w.obj("Canvas/Bar")->ownActive());
    // Four seconds after the capture the bar goes.
    w.run(0.3f);
    EXPECT_FALSE(w.obj("Canvas/Bar")->ownActive());
    EXPECT_FALSE(w.obj("Canvas/Bar/Captured")->ownActive());
    EXPECT_FLOAT_EQ(w.bar().value(), 0.0f);
    EXPECT_EQ(w.log().count("Captured"), 1u);
  }
}

TEST(CaptureStory, SpawnerKeepsItsRhythmWhileThePlayerIsAway) {
  CaptureWorld w;
  w.soldierTemplate("A", 70);
  w.soldierTemplate("B", 80);
  w.load(R"("captureTime": 100, "spawnTime": 4, "enemyType": ["@A", "@B"])");
  const double started = w.now();  // the routine started in the load frame

  std::vector<double> spawnedAt;
  // Steps to t seconds after the load and notes the time of each frame in which the zone's list of
  // spawned soldiers grew.
  auto runTo = [&](double t) {
    while (w.now() < started + t - 1e-6) {
      std::size_t before = w.zone().getSpawnedEnemies().size();
      w.frames(1);
      if (w.zone().getSpawnedEnemies().size() != before) spawnedAt.push_back(w.now() - started);
    }
  };
  runTo(1.0);
  w.enter();
  runTo(3.0);
  w.leave();
  runTo(5.0);  // away at the wake-up of 4 s: no soldier
  EXPECT_TRUE(spawnedAt.empty());
  w.enter();
  runTo(12.5);
  // The first soldier after coming back at 5 s comes at the routine's 8 s, not at 9 s.
  ASSERT_EQ(spawnedAt.size(), 2u);
  EXPECT_NEAR(spawnedAt[0], 8.0, 0.03);
  EXPECT_NEAR(spawnedAt[1], 12.0, 0.03);

  const Vec3 points[] = {w.obj("Spawn/A")->position(), w.obj("Spawn/B")->position()};
  for (const auto& ref : w.zone().getSpawnedEnemies()) {
    ASSERT_TRUE(ref);
    auto* s = ref->component<MeleeSoldierAI>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCurrentTarget(), w.obj("Hero"));
    // Both templates must come out with the same sight and speeds, while health stays per
    // template: 70 for A and 80 for B.
    for (float v : {s->fieldOfView, s->maxDetectDistance, s->minDetectDistance, s->loseTargetDistance})
      EXPECT_FLOAT_EQ(v, 150.0f);
    for (float v : {s->chaseSpeed, s->patrolSpeed, s->wanderSpeed}) EXPECT_FLOAT_EQ(v, 1.5f);
    // Story soldiers keep the template's health.
    EXPECT_EQ(s->getMaxHealth(), ref->name() == "A" ? 70 : 80);
  }
  // They spawned at the spawn points (and have walked since only a little).
  const auto& first = w.zone().getSpawnedEnemies().front();
  // The first soldier came at 8 s and it is now 12.5 s, so at speed 1.5 it has walked at most 4.5
  // * 1.5 = 6.75; the 0.1 is slack. Either spawn point may have been used, so the nearer one
  // counts.
  float nearest = std::min((first->position() - points[0]).magnitude(), (first->position() - points[1]).magnitude());
  EXPECT_LT(nearest, 1.5f * 4.5f + 0.1f);
}

TEST(CaptureStory, SurvivorsAreTheLevelsLastExperienceCountedOncePerCall) {
  for (int calls : {1, 2}) {
    SCOPED_TRACE(calls);
    CaptureWorld w;
    w.soldierTemplate("A");
    // The second call comes from the scene data after the first one (finalEvent order).
    std::string final = R"([{"call": "Zone#CaptureSystem.Survivors"})";
    if (calls == 2) final += R"(, {"call": "Zone#CaptureSystem.Survivors"})";
    w.load(R"("captureTime": 9, "spawnTime": 1, "enemyType": ["@A"], "finalEvent": )" + final + "]",
           CaptureWorld::referee());
    CanBari& referee = *w.comp<CanBari>("HUD");
    ASSERT_EQ(w.zone().getCanBari(), &referee);
    w.enter();
    // Before the capture: one killed (skipped as dead), one removed (skipped as gone).
    ASSERT_TRUE(w.runUntil([&] { return w.soldiers().size() >= 3; }, 5.0f));
    // A copy of the list, so that early[1] is still the same soldier after early[0] has died.
    const auto early = w.soldiers();
    early[0]->damage(1e30f);
    w.engine->destroy(&early[1]->object());
    w.frames(1);
    ASSERT_TRUE(w.runUntil([&] { return w.zone().isCaptured(); }, 10.0f));
    const auto living = w.soldiers();
    const int survivors = static_cast<int>(living.size());
    // The zone's list keeps its entries for the killed and the removed soldier, so the living are
    // exactly two fewer.
    ASSERT_EQ(survivors, static_cast<int>(w.zone().getSpawnedEnemies().size()) - 2);
    // Each call adds the survivors to the target again and makes each later death count once more.
    // With 6 survivors and two calls the target is 12 and a death adds 2, so the sixth death still
    // reaches it exactly.
    EXPECT_EQ(w.zone().getExperienceReq(), calls * survivors);
    EXPECT_FLOAT_EQ(referee.experienceBase, static_cast<float>(calls * survivors));
    EXPECT_FLOAT_EQ(CanBari::experience, 0.0f) << "kills before the capture count nothing";

    w.run(3.0f);  // no more soldiers after the capture
    EXPECT_EQ(static_cast<int>(w.soldiers().size()), survivors);
    for (int k = 0; k < survivors; ++k) {
      // The list is fetched anew for each kill because it holds only the living; its front is then
      // the next one to die.
      w.soldiers().front()->damage(1e30f);
      w.frames(1);
      EXPECT_FLOAT_EQ(CanBari::experience, static_cast<float>(calls * (k + 1)));
      EXPECT_FALSE(w.obj("HUD/LevelMenu")->ownActive());
    }
    // Brackets the 2 s between the last death and the level menu: still hidden after 1.9 s, shown
    // after 2.1 s.
    w.run(1.9f);
    EXPECT_FALSE(w.obj("HUD/LevelMenu")->ownActive());
    w.run(0.2f);
    EXPECT_TRUE(w.obj("HUD/LevelMenu")->ownActive());
    EXPECT_EQ(w.engine->clock().timeScale(), 0.0f);
  }
}

TEST(CaptureStory, SurvivorsWithNoLivingSoldierSetsTargetZeroAndCompletesTheLevel) {
  CaptureWorld w;
  w.soldierTemplate("A");
  w.load(R"("captureTime": 4, "spawnTime": 1, "enemyType": ["@A"],
            "finalEvent": [{"call": "Zone#CaptureSystem.Survivors"}])",
         CaptureWorld::referee());
  w.enter();
  // Every soldier dies as it comes.
  std::vector<Ref<SceneObject>> dead;
  // The capture is due 4 s after the entry; the limit of 6 s ends the loop if it never comes.
  while (!w.zone().isCaptured() && w.now() < 6.0) {
    w.frames(1);
    for (auto* s : w.soldiers()) {
      s->damage(1e30f);
      dead.emplace_back(&s->object());
    }
  }
  ASSERT_TRUE(w.zone().isCaptured());
  // The wake-ups at 1, 2 and 3 s all fall before the capture, so at least three soldiers have come
  // and died.
  ASSERT_GE(dead.size(), 3u);
  EXPECT_EQ(w.zone().getExperienceReq(), 0);
  EXPECT_FLOAT_EQ(w.comp<CanBari>("HUD")->experienceBase, 0.0f);
  // Survivors must subscribe only to living soldiers, so none of the bodies may carry a listener.
  for (const auto& d : dead) EXPECT_EQ(d->component<MeleeSoldierAI>()->onDead.listenerCount(), 0u);
  // No death is left to finish the level, so the target of 0 does it.
  w.run(2.1f);
  EXPECT_TRUE(w.obj("HUD/LevelMenu")->ownActive());
}

namespace {

// The plain texts count live during the tournament; those ending in 2 are the result and stay
// empty until it ends. The order of enemyType is the order of the waves.
const char* kEndless = R"("endless": true, "spawnTime": 1, "enemyType": ["@A", "@B", "@C"],
    "waveInfo": "Canvas/Wave", "killCountText": "Canvas/Kills", "killCountText2": "Canvas/Kills2",
    "timeCountText": "Canvas/Time", "timeCountText2": "Canvas/Time2",
    "CompletedEvent": [{"call": "Canvas/Result.SetActive", "arg": true}])";

// The healths 10, 20 and 30 differ from the 150, 450 and 1350 that the endless waves give, so a
// template's own health left in place would be noticed.
void threeSoldiers(CaptureWorld& w) {
  w.soldierTemplate("A", 10);
  w.soldierTemplate("B", 20);
  w.soldierTemplate("C", 30);
}

}  // namespace

TEST(CaptureEndless, WavesAtFifteenAndThirtyKillsAndNoneAtFortyFive) {
  CaptureWorld w;
  threeSoldiers(w);
  w.load(kEndless);
  w.enter();

  struct Spawned {
    int killsBefore;
    std::string name;
    int health;
  };
  std::vector<Spawned> spawns;
  std::set<std::uint64_t> seen;
  std::map<int, double> killedAt;
  std::vector<std::pair<double, bool>> notice;
  CaptureSystem& zone = w.zone();
  while (zone.getKillCount() < 50 && w.now() < 200) {
    w.frames(1);
    // New soldiers are recorded before this frame's kills, so killsBefore is the count they
    // spawned under. Bodies of the dead may still be found here, hence the creation index to take
    // each soldier once.
    for (auto* s : w.engine->findAll<MeleeSoldierAI>())
      if (seen.insert(s->object().creationIndex()).second)
        spawns.push_back({zone.getKillCount(), s->object().name(), s->getMaxHealth()});
    for (auto* s : w.soldiers()) {
      s->damage(1e30f);
      killedAt[zone.getKillCount()] = w.now();
    }
    bool on = w.obj("Canvas/Wave")->ownActive();
    // Only changes are stored, beginning with the first showing, so the entries alternate between
    // on and off; two waves give four.
    if (notice.empty() ? on : notice.back().second != on) notice.push_back({w.now(), on});
  }
  ASSERT_EQ(zone.getKillCount(), 50);
  EXPECT_EQ(w.text("Canvas/Kills"), "50");
  EXPECT_EQ(zone.endlessEnemyIndex, 2);
  EXPECT_EQ(zone.getEnemyHealth(), 1350);

  int perBand[3] = {0, 0, 0};
  for (const auto& s : spawns) {
    // The band follows the kills at the time of spawning: 14 still gives A with 150 health, 15
    // gives B with 450, 30 gives C with 1350. From 45 on it stays C, as no fourth type exists.
    int band = s.killsBefore < 15 ? 0 : s.killsBefore < 30 ? 1 : 2;
    ++perBand[band];
    EXPECT_EQ(s.name, std::string(1, static_cast<char>('A' + band))) << "after " << s.killsBefore << " kills";
    EXPECT_EQ(s.health, band == 0 ? 150 : band == 1 ? 450 : 1350) << "after " << s.killsBefore << " kills";
  }
  for (int n : perBand) EXPECT_GE(n, 10);

  // The notice shows for 5 s from the 15th and the 30th kill; the 45th starts no wave.
  ASSERT_EQ(notice.size(), 4u);
  EXPECT_NEAR(notice[0].first, killedAt[15], 1e-6);
  // The notice is hidden on a frame, so its 5 s may stretch by up to one step.
  EXPECT_NEAR(notice[1].first - notice[0].first, 5.0, kStep + 1e-4);
  EXPECT_FALSE(notice[1].second);
  EXPECT_NEAR(notice[2].first, killedAt[30], 1e-6);
  EXPECT_NEAR(notice[3].first - notice[2].first, 5.0, kStep + 1e-4);
}

TEST(CaptureEndless, LeavingAfterSeventeenKillsAndEightyFourSecondsEndsTheTournament) {
  CaptureWorld w;
  threeSoldiers(w);
  w.load(kEndless);
  int completed = 0;
  w.zone().CompletedEvent.addListener([&] { ++completed; });
  w.enter();
  CaptureSystem& zone = w.zone();

  for (int i = 0; i < 16; ++i) ASSERT_NE(w.killNext(), nullptr);
  // The seventeenth kill is held back to about 2 s before the exit, so that the 5 s timer for its
  // body is still running when the tournament ends.
  ASSERT_TRUE(w.runUntil([&] { return zone.getTimeCount() >= 81.9f; }, 90.0f));
  Ref<SceneObject> lastBody = w.killNext();
  ASSERT_TRUE(lastBody);
  const double lastDeath = w.now();
  ASSERT_TRUE(w.runUntil([&] { return zone.getTimeCount() >= 83.9f - 1e-3f; }, 5.0f));
  // Whole seconds are shown, cut off and not rounded: 83.9 reads "83".
  EXPECT_EQ(w.text("Canvas/Time"), "83");
  EXPECT_TRUE(w.text("Canvas/Kills2").empty());

  w.leave();
  w.frames(1);
  EXPECT_EQ(w.text("Canvas/Kills2"), "17");
  EXPECT_EQ(w.text("Canvas/Time2"), "83");
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(w.obj("Canvas/Result")->ownActive());
  EXPECT_FALSE(zone.spawnerActive);
  EXPECT_FALSE(w.obj("Zone")->component<Collider>()->enabled());
  EXPECT_EQ(w.log().count("Dışarı çıktın."), 1u);
  EXPECT_EQ(w.log().count("Yarışma Bitti!"), 1u);
  EXPECT_EQ(w.markers(), "100");

  // Spawning and the clock stop.
  const std::size_t alive = w.soldiers().size();
  // Without a living soldier the count below would prove little, and the kill after the end would
  // have nobody to hit.
  ASSERT_GT(alive, 0u);
  const float clock = zone.getTimeCount();
  // Long enough for two more spawns at one per second, yet short enough to stop before the body is
  // due: about 2 s before the exit plus 2.8 s is still under 4.9 s.
  w.run(2.8f);
  EXPECT_EQ(w.soldiers().size(), alive);
  EXPECT_FLOAT_EQ(zone.getTimeCount(), clock);
  EXPECT_EQ(w.text("Canvas/Time"), "83");

  // The body of the last kill before the end goes 5 s after its death all the same.
  while (w.now() < lastDeath + 4.9) w.frames(1);
  EXPECT_TRUE(lastBody);
  while (w.now() < lastDeath + 5.0 + kStep) w.frames(1);
  EXPECT_FALSE(lastBody);

  // A soldier still fighting after the end counts live, not into the result.
  Ref<SceneObject> late = w.killNext();
  ASSERT_TRUE(late);
  EXPECT_EQ(w.text("Canvas/Kills"), "18");
  EXPECT_EQ(w.text("Canvas/Kills2"), "17");
  w.run(4.9f);
  EXPECT_TRUE(late);
  w.run(0.2f);
  EXPECT_FALSE(late);
  EXPECT_EQ(completed, 1);
}

TEST(CaptureEndless, StopFromTheSceneThenLeavingEndsItAgain) {
  CaptureWorld w;
  threeSoldiers(w);
  w.load(kEndless);
  int completed = 0;
  w.zone().CompletedEvent.addListener([&] { ++completed; });
  w.enter();
  // Two soldiers are needed, one to die before the stop and one after it, since no more spawn once
  // it has stopped.
  ASSERT_TRUE(w.runUntil([&] { return w.soldiers().size() >= 2; }, 5.0f));
  w.killNext();
  w.zone().StopTournament();
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(w.zone().spawnerActive);
  // Unlike an exit, StopTournament leaves the collider on, so the hero can still walk out and end
  // the tournament a second time.
  EXPECT_TRUE(w.obj("Zone")->component<Collider>()->enabled());
  EXPECT_EQ(w.text("Canvas/Kills2"), "1");

  w.killNext();  // a soldier already out there
  w.leave();
  w.frames(1);
  EXPECT_EQ(completed, 2);
  // The second end writes the result anew, so the kill made between the two ends is now in it.
  EXPECT_EQ(w.text("Canvas/Kills2"), "2");
  EXPECT_EQ(w.log().count("Yarışma Bitti!"), 2u);
  EXPECT_FALSE(w.obj("Zone")->component<Collider>()->enabled());
}

TEST(CaptureEndless, WaveHealthSaturatesInsteadOfWrapping) {
  CaptureWorld w;
  w.soldierTemplate("A");
  std::string many = "[";
  // Twenty entries leave a next type for each of the 17 waves below.
  for (int i = 0; i < 20; ++i) many += std::string(i ? ", " : "") + "\"@A\"";
  w.load(std::string(R"("endless": true, "spawnTime": 1, "enemyType": )") + many + "]");
  CaptureSystem& zone = w.zone();

  long long expected = 150;
  for (int wave = 1; wave <= 17; ++wave) {
    // A null body still counts as a kill, so 15 calls bring the next wave without a single soldier
    // having spawned.
    for (int k = 0; k < 15; ++k) zone.DestroyEnemy(nullptr);
    // Wave 14 gives 150 * 3^14 = 717445350; three times that is 2152336050, past INT_MAX, so wave
    // 15 is the first to be capped. The last two waves check that the cap holds. The long long
    // keeps this product itself from overflowing.
    expected = std::min<long long>(expected * 3, INT_MAX);
    ASSERT_EQ(zone.getEnemyHealth(), expected) << "wave " << wave;
  }
  EXPECT_EQ(zone.getEnemyHealth(), INT_MAX);

  w.enter();
  ASSERT_TRUE(w.runUntil([&] { return !w.soldiers().empty(); }, 2.0f));
  MeleeSoldierAI& s = *w.soldiers().front();
  EXPECT_EQ(s.getMaxHealth(), INT_MAX);
  EXPECT_TRUE(std::isfinite(s.getCurrentHealth()));
  // Current health is compared with a bound because a float cannot hold INT_MAX exactly.
  EXPECT_GT(s.getCurrentHealth(), 2e9f);
}

TEST(CaptureEndless, QuickSecondWaveKeepsItsNoticeForFullFiveSeconds) {
  CaptureWorld w;
  threeSoldiers(w);
  w.load(kEndless);
  CaptureSystem& zone = w.zone();
  for (int k = 0; k < 15; ++k) zone.DestroyEnemy(nullptr);
  w.run(3.0f);
  for (int k = 0; k < 15; ++k) zone.DestroyEnemy(nullptr);
  ASSERT_EQ(zone.endlessEnemyIndex, 2);
  // The first notice would end at 5 s. The second wave comes at 3 s and must move the end to 8 s,
  // so the notice is still on at 7.9 s and gone at 8.1 s.
  w.run(4.9f);  // past the first notice's end
  EXPECT_TRUE(w.obj("Canvas/Wave")->ownActive());
  w.run(0.2f);
  EXPECT_FALSE(w.obj("Canvas/Wave")->ownActive());
}

TEST(CaptureEndless, ZoneRemovedMidTournamentLeavesSoldiersAndBodiesSafe) {
  CaptureWorld w;
  threeSoldiers(w);
  w.load(kEndless);
  w.enter();
  ASSERT_TRUE(w.runUntil([&] { return w.soldiers().size() >= 2; }, 5.0f));
  // This death is counted and its removal timer started while the zone still exists; both must
  // outlive the zone.
  Ref<SceneObject> body = w.killNext();
  w.engine->destroy(w.obj("Zone"));
  w.frames(1);
  ASSERT_EQ(w.obj("Zone"), nullptr);
  // A death the zone can no longer hear, and a removal timer that was already running.
  Ref<SceneObject> orphan = w.killNext();
  ASSERT_TRUE(orphan);
  // Just past the 5 s removal delay: the first body goes although its zone is gone, while the
  // later one stays, as its death started no timer.
  w.run(5.1f);
  EXPECT_FALSE(body);
  EXPECT_TRUE(orphan) << "nobody counts this death any more";
  EXPECT_EQ(w.text("Canvas/Kills"), "1");
}
