/*
 * Checks that a routine's waits follow the scaled clock and that the routine ends when its owner
 * is deactivated or destroyed. Walker starts its walk in the frame that loadScene steps and notes
 * the clock between waits, so the number of marks tells how far it got. The engine's routine count
 * shows whether one is still waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

class Walker : public Component {
 public:
  std::vector<double> marks;
  bool finished = false;
  void onStart() override { startRoutine(Walk()); }
  Routine Walk() {
    marks.push_back(engine().clock().time());
    co_await wait(1.0f);
    marks.push_back(engine().clock().time());
    co_await nextFrame();
    marks.push_back(engine().clock().time());
    co_await wait(2.0f);
    marks.push_back(engine().clock().time());
    finished = true;
  }
};

TEST(Routines, WaitOnScaledTimeAndStopForGoodWhenObjectDeactivates) {
  TestWorld w([](TypeRegistry& r) { r.add<Walker>("Walker"); });
  w.loadScene(R"([{"name": "W", "components": [{"type": "Walker"}]}])");
  auto* wk = w.comp<Walker>("W");
  ASSERT_EQ(wk->marks.size(), 1u);
  w.run(0.98f);
  EXPECT_EQ(wk->marks.size(), 1u);
  w.frames(1);  // exactly 1 s after the start
  ASSERT_EQ(wk->marks.size(), 2u);
  EXPECT_NEAR(wk->marks[1] - wk->marks[0], 1.0, 1.0 / 60 + 1e-6);
  w.frames(1);
  ASSERT_EQ(wk->marks.size(), 3u);
  // The last wait needs 2 s. Five seconds at scale 0 add nothing and 1 s at scale 1 uses half, so
  // the 3 s after reactivation would be ample for a surviving routine.
  w.engine->clock().setTimeScale(0);
  w.run(5.0f);
  EXPECT_EQ(wk->marks.size(), 3u);
  w.engine->clock().setTimeScale(1);
  w.run(1.0f);
  w.obj("W")->setActive(false);
  w.obj("W")->setActive(true);
  w.run(3.0f);
  EXPECT_EQ(wk->marks.size(), 3u);
  EXPECT_FALSE(wk->finished);
  EXPECT_EQ(w.engine->routines().count(), 0u);
}

// The walk has seconds to go when its owner goes: the routine must end with it, not
// run out on its own.
TEST(Routines, DestroyedOwnerEndsRoutine) {
  TestWorld w([](TypeRegistry& r) { r.add<Walker>("Walker"); });
  w.loadScene(R"([{"name": "W", "components": [{"type": "Walker"}]}])");
  ASSERT_EQ(w.engine->routines().count(), 1u);
  w.engine->destroy(w.obj("W"));
  w.frames(1);
  EXPECT_EQ(w.engine->routines().count(), 0u);
}

}  // namespace
