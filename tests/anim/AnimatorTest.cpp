/*
 * Steps a simulated world frame by frame to check the Animator's state machine. The fixture loads
 * one object from a JSON graph; its tests steer it with triggers, parameters and direct play
 * calls, let frames run, then read the current and next state. Transitions are taken while frames
 * run, whereas play and rebind act at once. The load tests at the end work without the fixture,
 * parsing faulty graphs or building one in code.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// The world steps at 60 frames a second, so the times below are whole frames: 0.1 s is 6 and 0.6 s
// is 36.
constexpr float kFrame = 1.0f / 60.0f;

// A wolf-like machine: idle and run loop, attack plays once and returns to idle.
constexpr const char* kWolf = R"([{"name": "Wolf", "components": [{"type": "Animator", "graph": {
  "states": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Run", "length": 0.5, "loop": true},
             {"name": "Attack", "length": 0.6}],
  "defaultState": "Idle",
  "parameters": [{"name": "Moving", "type": "bool"}, {"name": "Speed", "type": "float", "default": 1.5},
                 {"name": "Mode", "type": "int", "default": 2}],
  "transitions": [
    {"from": "Any", "to": "Attack", "trigger": "Attack", "duration": 0.1},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Run", "conditions": [{"param": "Moving", "is": true}], "duration": 0.2},
    {"from": "Run", "to": "Idle", "conditions": [{"param": "Moving", "is": false}]}]}}]}])";

struct AnimatorTest : ::testing::Test {
  TestWorld w;
  Animator* anim = nullptr;
  void SetUp() override {
    w.loadScene(kWolf);
    anim = w.comp<Animator>("Wolf");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use anim unchecked.
    ASSERT_TRUE(anim);
  }
  std::string_view current() const { return anim->currentState().name; }
};

TEST_F(AnimatorTest, TriggerStartsATransitionDuringWhichTheSourceIsCurrent) {
  EXPECT_TRUE(anim->currentState().isName("Idle"));
  anim->setTrigger("Attack");
  EXPECT_TRUE(anim->getTrigger("Attack"));
  // The first frame starts the blend and uses up the trigger; Attack is only the next state until
  // the blend ends.
  w.frames(1);
  EXPECT_TRUE(anim->blending());
  EXPECT_FALSE(anim->getTrigger("Attack"));  // consumed by the transition
  EXPECT_TRUE(anim->currentState().isName("Idle"));
  EXPECT_TRUE(anim->nextState().isName("Attack"));
  w.frames(4);
  EXPECT_TRUE(anim->blending());
  EXPECT_EQ(current(), "Idle");
  w.frames(2);  // 0.1 s after it began
  EXPECT_FALSE(anim->blending());
  AnimatorSnapshot s = anim->currentState();
  EXPECT_EQ(s.name, "Attack");
  // Attack has been running since the blend began, so it becomes current with 0.1 s of its 0.6 s
  // played, about 0.167, not at zero.
  EXPECT_NEAR(s.normalizedTime, 0.1f / 0.6f, 1e-3f);
  EXPECT_FLOAT_EQ(s.length, 0.6f);
  EXPECT_FALSE(anim->currentState().isName("Idle"));
}

TEST_F(AnimatorTest, ExitTimeReturnsToIdleWhenTheStateHasPlayedThrough) {
  anim->play("Attack");
  // 35 of the 36 frames that make 0.6 s: normalized time is 35/36, about 0.972, just short of the
  // exit time.
  w.run(0.6f - kFrame);
  EXPECT_EQ(current(), "Attack");
  EXPECT_NEAR(anim->currentState().normalizedTime, 1.0f - kFrame / 0.6f, 1e-3f);
  w.frames(1);
  // The transition back has no duration, so Idle is current on the same frame and starts from
  // zero.
  EXPECT_EQ(current(), "Idle");
  EXPECT_EQ(anim->currentState().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, TriggerWaitsForATransitionThatUsesIt) {
  anim->play("Attack");
  anim->setTrigger("Attack");  // no transition re-enters Attack from Attack
  w.run(0.3f);
  EXPECT_EQ(current(), "Attack");
  EXPECT_TRUE(anim->getTrigger("Attack"));
  w.run(0.3f);  // back in Idle on the frame it played through
  EXPECT_EQ(current(), "Idle");
  w.frames(1);  // and the waiting trigger fires on the next
  EXPECT_TRUE(anim->blending());
  EXPECT_TRUE(anim->nextState().isName("Attack"));
  EXPECT_FALSE(anim->getTrigger("Attack"));

  // Playing Idle ends the blend into Attack begun above, so the reset is checked from a settled
  // state.
  anim->play("Idle");
  anim->setTrigger("Attack");
  anim->resetTrigger("Attack");
  // Had the trigger survived the reset, the 0.1 s blend would be over by now and Attack, 0.6 s
  // long, still current.
  w.run(0.5f);
  EXPECT_EQ(current(), "Idle");
  EXPECT_FALSE(anim->blending());
}

TEST_F(AnimatorTest, BoolConditionsDriveTransitionsBothWays) {
  anim->setBool("Moving", true);
  EXPECT_TRUE(anim->getBool("Moving"));
  // 15 frames: one starts the 0.2 s blend and 12 more finish it.
  w.run(0.25f);
  EXPECT_EQ(current(), "Run");
  anim->setBool("Moving", false);
  w.frames(1);
  EXPECT_EQ(current(), "Idle");
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndAPlayingStateContinues) {
  anim->setBool("Moving", true);  // keeps Run from returning to Idle
  EXPECT_TRUE(anim->play("Run"));
  EXPECT_EQ(current(), "Run");
  EXPECT_EQ(anim->currentState().normalizedTime, 0.0f);
  w.run(0.25f);
  float nt = anim->currentState().normalizedTime;
  EXPECT_NEAR(nt, 0.5f, 1e-3f);
  EXPECT_TRUE(anim->play("Run"));
  EXPECT_EQ(anim->currentState().normalizedTime, nt);
  // 0.75 s in total over a 0.5 s loop gives 1.5: the whole part counts finished loops, the
  // fraction is the place in the present one.
  w.run(0.5f);
  EXPECT_NEAR(anim->currentState().normalizedTime, 1.5f, 1e-3f);  // loops keep counting

  // An unknown name is refused without disturbing the current state, and asking again adds no
  // second warning.
  EXPECT_FALSE(anim->play("Sleep"));
  EXPECT_FALSE(anim->play("Sleep"));
  EXPECT_EQ(current(), "Run");
  EXPECT_EQ(w.log().count("no state \"Sleep\""), 1u);
}

TEST_F(AnimatorTest, DisabledAnimatorAndTimeScaleZeroFreezeIt) {
  w.run(0.5f);
  float nt = anim->currentState().normalizedTime;
  anim->setEnabled(false);
  // A trigger set while disabled is kept, and fires on the first frame after enabling.
  anim->setTrigger("Attack");
  w.run(1);
  EXPECT_EQ(anim->currentState().normalizedTime, nt);
  EXPECT_EQ(current(), "Idle");
  anim->setEnabled(true);
  w.frames(1);
  EXPECT_TRUE(anim->nextState().isName("Attack"));

  // The blend into Attack is one frame old, so the freeze is checked in mid-transition; an
  // unfrozen second would finish it.
  w.engine->clock().setTimeScale(0);
  nt = anim->nextState().normalizedTime;
  w.run(1);
  EXPECT_TRUE(anim->blending());
  EXPECT_EQ(anim->nextState().normalizedTime, nt);
}

TEST_F(AnimatorTest, RebindReturnsToTheDefaultStateAndParameterDefaults) {
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1.5f);
  EXPECT_EQ(anim->getInteger("Mode"), 2);
  anim->setFloat("Speed", 4);
  anim->setInteger("Mode", 5);
  anim->setBool("Moving", true);
  anim->setTrigger("Attack");
  w.run(0.5f);
  // Rebinding from Idle would prove nothing, so the test ends here unless a transition has
  // happened.
  ASSERT_NE(current(), "Idle");
  anim->rebind();
  EXPECT_EQ(current(), "Idle");
  EXPECT_EQ(anim->currentState().normalizedTime, 0.0f);
  EXPECT_FALSE(anim->blending());
  EXPECT_FALSE(anim->getBool("Moving"));
  EXPECT_FALSE(anim->getTrigger("Attack"));
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1.5f);
  EXPECT_EQ(anim->getInteger("Mode"), 2);

  anim->setTrigger("Howl");  // not in the controller: ignored, one warning
  anim->setTrigger("Howl");
  EXPECT_EQ(w.log().count("no parameter \"Howl\""), 1u);
}

TEST(AnimatorLoad, BadControllersAreLoadErrorsNamingTheFieldAndThePlace) {
  TestWorld w;
  const std::string states = R"("states": [{"name": "Idle"}, {"name": "Attack", "length": 0.5}])";
  // body becomes the inside of the graph object; message is text the load report must contain.
  struct Case {
    std::string body;
    const char* message;
  } cases[] = {
      {states + R"(, "transitions": [{"from": "Idle", "to": "Atack", "trigger": "Attack"}])",
       "transitions[0].to: unknown state \"Atack\""},
      {states + R"(, "transitions": [{"from": "Idel", "to": "Attack", "exitTime": 1}])",
       "transitions[0].from: unknown state \"Idel\""},
      {states + R"(, "defaultState": "Run")", "defaultState: unknown state \"Run\""},
      {states + R"(, "transitions": [{"from": "Any", "to": "Idle"}])", "needs a trigger, a condition or an exit time"},
      {states + R"(, "transitions": [{"from": "Any", "to": "Idle", "conditions": [{"param": "Moving", "is": true}]}])",
       "transitions[0].conditions[0].param: unknown parameter \"Moving\""},
      {states + R"(, "parameters": [{"name": "Hit", "type": "bool"}],
           "transitions": [{"from": "Any", "to": "Attack", "trigger": "Hit"}])",
       "\"Hit\" is a bool, not a trigger"},
      {R"("states": [{"name": "Idle"}, {"name": "Idle"}])", "a second state named \"Idle\""},
      {R"("states": [{"name": "Idle", "length": 0}])", "states[0].length"},
      {R"("states": [{"name": "Idle"}], "layers": 2)", "layers: unknown key"},
  };
  for (const auto& c : cases) {
    LoadReport r;
    auto scene = w.parse(R"([{"name": "A", "components": [{"type": "Animator", "graph": {)" + c.body + "}}]}]", r);
    EXPECT_FALSE(scene) << c.body;
    EXPECT_NE(r.str().find("field \"graph\""), std::string::npos) << r.str();
    EXPECT_NE(r.str().find(c.message), std::string::npos) << r.str();
  }
}

// An animator added in code (a catapult built by a script) runs once given a controller.
TEST(AnimatorLoad, AnimatorAddedInCodeRunsItsController) {
  TestWorld w;
  SceneObject* o = w.engine->createObject("Catapult");
  auto* anim = o->addComponent<Animator>();
  // With no graph yet, the current state can still be asked for and is not Idle.
  EXPECT_FALSE(anim->currentState().isName("Idle"));
  AnimatorGraph c;
  c.states = {{"Idle", 1.0f, 1.0f, true}, {"Shoot", 0.5f, 1.0f, false}};
  c.parameters = {{"Shot", AnimParamType::Trigger, 0.0f}};
  AnimTransition t;
  // A graph built in code refers to states and parameters by index: 0 is Idle, 1 is Shoot, and the
  // condition's first 0 is the Shot parameter.
  t.from = 0;
  t.to = 1;
  t.conditions = {{0, AnimConditionMode::If, 0.0f}};
  c.transitions = {t};
  anim->setGraph(c);
  // Setting the graph enters Idle at once, before a frame has run.
  EXPECT_TRUE(anim->currentState().isName("Idle"));
  anim->setTrigger("Shot");
  w.frames(2);
  EXPECT_TRUE(anim->currentState().isName("Shoot"));
}

}  // namespace
