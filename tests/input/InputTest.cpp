/*
 * Feeds touches, keys, buttons, axes and pointer presses into Input between frames and checks what
 * game code sees. InputReader copies the polled state into the fixture's list on each update, and
 * frame() steps the world once and returns the newest copy. Pointer input also takes a second
 * path: pressOn, dragBy and release call the handlers of the pressed object directly, without
 * waiting for a frame, while the Mouse X axis shows the movement in the next one. Spinner uses
 * both paths.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// What game code saw of the input during one frame's update.
struct Seen {
  std::size_t touches = 0;
  // Read even when no touch is down, so look at touches before relying on it.
  Touch first;
  bool keyDown = false, key = false, keyUp = false;
  bool buttonDown = false, button = false, buttonUp = false;
  float mouseX = 0, horizontal = 0, vertical = 0;
};

class InputReader : public Component {
 public:
  // Not owned. SetUp points the scene's reader at the fixture's list; readers that Spinner adds
  // keep null and record nothing.
  std::vector<Seen>* seen = nullptr;
  void onUpdate() override {
    if (!seen) return;
    Input& in = engine().module<Input>();
    Seen s;
    s.touches = in.touchCount();
    s.first = in.touch(0);
    s.keyDown = in.keyPressed("k");
    s.key = in.keyHeld("k");
    s.keyUp = in.keyReleased("k");
    s.buttonDown = in.buttonPressed("RB");
    s.button = in.buttonHeld("RB");
    s.buttonUp = in.buttonReleased("RB");
    s.mouseX = in.axis("Mouse X");
    s.horizontal = in.axis("Horizontal");
    s.vertical = in.axis("Vertical");
    seen->push_back(s);
  }
};

// Turns its object about the up axis by the pointer's movement while a press that began
// on it is held, the way a drag-to-rotate widget does.
struct PressCounts {
  // Kept outside the component, so a test can still read the totals after the Spinner's object is
  // destroyed.
  int down = 0, up = 0, drags = 0;
  float dragX = 0;
};
// The callbacks only set held and count, and the turning waits for onUpdate. Several drags between
// two frames are therefore counted one by one but turn the object once, by their sum.
class Spinner : public Component, public PointerHandler {
 public:
  PressCounts* counts = nullptr;
  bool held = false;
  bool addOnDown = false;
  void onPointerDown() override {
    held = true;
    if (counts) ++counts->down;
    // Handlers may change the component list they are being called from.
    if (addOnDown) object().addComponent<InputReader>();
  }
  void onPointerDrag(Vec2 d) override {
    if (counts) {
      ++counts->drags;
      counts->dragX += d.x;
    }
  }
  void onPointerUp() override {
    held = false;
    if (counts) ++counts->up;
  }
  void onUpdate() override {
    if (held) object().rotate({0, engine().module<Input>().axis("Mouse X"), 0});
  }
};

void registerTypes(TypeRegistry& r) {
  r.add<InputReader>("InputReader");
  r.add<Spinner>("Spinner");
}

struct InputTest : ::testing::Test {
  TestWorld w{registerTypes};
  std::vector<Seen> seen;
  Input& in() { return w.engine->module<Input>(); }
  void SetUp() override {
    w.loadScene(R"([{"name": "Reader", "components": [{"type": "InputReader"}]},
                    {"name": "Knob", "components": [{"type": "Spinner"}]},
                    {"name": "Wall"}])");
    w.comp<InputReader>("Reader")->seen = &seen;
  }
  // The reference points into seen, and the next call may move that list's storage, so finish with
  // the result before calling frame() again.
  const Seen& frame() {
    w.frames(1);
    return seen.back();
  }
};

TEST_F(InputTest, TouchPhasesAdvanceFrameByFrame) {
  int id = in().beginTouch({100, 200});
  EXPECT_EQ(id, 0);
  const Seen& a = frame();
  EXPECT_EQ(a.touches, 1u);
  EXPECT_EQ(a.first.phase, TouchStage::Began);
  EXPECT_EQ(a.first.position, Vec2(100, 200));
  EXPECT_EQ(a.first.deltaPosition, Vec2(0, 0));

  EXPECT_EQ(frame().first.phase, TouchStage::Stationary);

  in().moveTouch(id, {110, 200});
  in().moveTouch(id, {125, 195});  // two moves in one frame add up
  const Seen& m = frame();
  EXPECT_EQ(m.first.phase, TouchStage::Moved);
  // The delta spans the whole frame: from (100, 200) to (125, 195) is (25, -5).
  EXPECT_EQ(m.first.deltaPosition, Vec2(25, -5));
  EXPECT_EQ(m.first.position, Vec2(125, 195));

  const Seen& s = frame();
  EXPECT_EQ(s.first.phase, TouchStage::Stationary);
  EXPECT_EQ(s.first.deltaPosition, Vec2(0, 0));

  in().moveTouch(id, {130, 195});
  in().endTouch(id);
  const Seen& e = frame();
  EXPECT_EQ(e.first.phase, TouchStage::Ended);
  EXPECT_EQ(e.first.deltaPosition, Vec2(5, 0));  // the lift frame keeps its movement

  EXPECT_EQ(frame().touches, 0u);
  // The touch was dropped after its Ended frame, so its id is refused.
  EXPECT_FALSE(in().moveTouch(id, {0, 0}));
}

TEST_F(InputTest, InputBeforeATouchsFirstFrameShowsAfterItsBeganFrame) {
  struct Case {
    const char* name;
    std::function<void(Input&, int)> after;
    std::vector<TouchStage> phases;  // one per frame until the touch is gone
    Vec2 secondDelta;
  };
  // Began is shown first, and whatever followed waits for the second frame. Moving x from 10 to 15
  // gives that frame a delta of 5; moving to 12 and lifting gives an Ended frame with a delta of
  // 2.
  std::vector<Case> cases = {
      {"move", [](Input& i, int id) { i.moveTouch(id, {15, 0}); },
       {TouchStage::Began, TouchStage::Moved, TouchStage::Stationary}, {5, 0}},
      {"end", [](Input& i, int id) { i.endTouch(id); }, {TouchStage::Began, TouchStage::Ended}, {0, 0}},
      {"cancel", [](Input& i, int id) { i.cancelTouch(id); }, {TouchStage::Began, TouchStage::Canceled}, {0, 0}},
      {"move and end",
       [](Input& i, int id) {
         i.moveTouch(id, {12, 0});
         i.endTouch(id);
       },
       {TouchStage::Began, TouchStage::Ended}, {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The move case leaves its finger down, so touches are cleared before the next case begins.
    in().reset();
    int id = in().beginTouch({10, 0});
    c.after(in(), id);
    for (std::size_t f = 0; f < c.phases.size(); ++f) {
      const Seen& s = frame();
      ASSERT_EQ(s.touches, 1u) << "frame " << f;
      EXPECT_EQ(s.first.phase, c.phases[f]) << "frame " << f;
      if (f == 1) {
        EXPECT_EQ(s.first.deltaPosition, c.secondDelta);
      }
    }
    if (c.phases.back() != TouchStage::Stationary) {
      EXPECT_EQ(frame().touches, 0u);
    }
  }
}

TEST_F(InputTest, FingerIdsAndOutOfRangeReadsAreSafe) {
  int a = in().beginTouch({1, 1});
  int b = in().beginTouch({2, 2});
  EXPECT_EQ(b, 1);
  EXPECT_EQ(in().beginTouch({std::nanf(""), 0}), -1);
  frame();
  EXPECT_FALSE(in().moveTouch(a, {std::numeric_limits<float>::infinity(), 0}));
  EXPECT_FALSE(in().moveTouch(99, {0, 0}));
  EXPECT_FALSE(in().endTouch(99));
  // The first frame shows the Ended phase and the second drops the touch, which leaves b alone at
  // index 0.
  in().endTouch(a);
  frame();
  frame();
  ASSERT_EQ(in().touchCount(), 1u);
  EXPECT_EQ(in().touch(0).fingerId, b);
  EXPECT_EQ(in().beginTouch({3, 3}), 0);  // a lifted finger's id is free again
  // There are at most two touches here, so index 2 is past the end whether or not the new one is
  // listed yet. Such reads give a placeholder with id -1 and the Canceled phase.
  for (std::ptrdiff_t i : {std::ptrdiff_t(-1), std::ptrdiff_t(2), std::ptrdiff_t(1000)}) {
    Touch t = in().touch(i);
    EXPECT_EQ(t.fingerId, -1);
    EXPECT_EQ(t.phase, TouchStage::Canceled);
  }
}

// Keys and virtual buttons share the rule: down and up show on exactly one frame each.
TEST_F(InputTest, KeyAndButtonEdgesShowOnOneFrameOnly) {
  struct Kind {
    const char* name;
    std::function<void(Input&)> press, release;
    std::function<std::array<bool, 3>(const Seen&)> read;  // down, held, up
  };
  std::vector<Kind> kinds = {
      {"key", [](Input& i) { i.pressKey("K"); }, [](Input& i) { i.releaseKey("k"); },
       [](const Seen& s) { return std::array<bool, 3>{s.keyDown, s.key, s.keyUp}; }},
      {"button", [](Input& i) { i.setButtonDown("RB"); }, [](Input& i) { i.setButtonUp("RB"); },
       [](const Seen& s) { return std::array<bool, 3>{s.buttonDown, s.button, s.buttonUp}; }},
  };
  using B = std::array<bool, 3>;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    k.press(in());
    EXPECT_EQ(k.read(frame()), (B{true, true, false}));
    k.press(in());  // pressing a held one again is no new edge
    EXPECT_EQ(k.read(frame()), (B{false, true, false}));
    k.release(in());
    EXPECT_EQ(k.read(frame()), (B{false, false, true}));
    k.release(in());
    EXPECT_EQ(k.read(frame()), (B{false, false, false}));
    // Pressed and released between two frames: both edges on the one frame.
    k.press(in());
    k.release(in());
    // Held is false here because the release has already happened when the frame shows the press.
    EXPECT_EQ(k.read(frame()), (B{true, false, true}));
    EXPECT_EQ(k.read(frame()), (B{false, false, false}));
  }
  EXPECT_FALSE(in().keyPressed("no such key"));
  EXPECT_FALSE(in().buttonHeld("rb"));  // button names are exact
  EXPECT_FALSE(in().buttonReleased(""));
}

TEST_F(InputTest, JoystickAxesAreClampedAndHeld) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, want;
  };
  for (Case c : {Case{0.5f, 0.5f}, Case{2.0f, 1.0f}, Case{-3.0f, -1.0f}, Case{std::nanf(""), 0.0f},
                 Case{inf, 1.0f}, Case{-inf, -1.0f}}) {
    SCOPED_TRACE(c.in);
    // The vertical axis gets the opposite sign, so both limits are tested on both axes: 2.0 gives
    // 1 horizontally, and -2.0 gives -1 vertically. NaN reads as 0 on each.
    in().setJoystick({c.in, -c.in});
    const Seen& s = frame();
    EXPECT_EQ(s.horizontal, c.want);
    EXPECT_EQ(s.vertical, c.want == 0.0f ? 0.0f : -c.want);
    EXPECT_EQ(frame().horizontal, c.want);  // a held stick keeps its value
  }
  EXPECT_EQ(in().axis("Nope"), 0.0f);
  // Mouse X refuses a value set by hand, while a new name such as Throttle is accepted and can be
  // read at once, without a frame.
  EXPECT_FALSE(in().setAxis("Mouse X", 1.0f));
  EXPECT_TRUE(in().setAxis("Throttle", 0.25f));
  EXPECT_EQ(in().axis("Throttle"), 0.25f);
}

TEST_F(InputTest, PressOnAnObjectDragsItsHandlersUntilRelease) {
  PressCounts counts;
  Spinner* spin = w.comp<Spinner>("Knob");
  spin->counts = &counts;
  in().pressOn(w.obj("Knob"));
  // No frame has run yet, so the handler was called inside pressOn.
  EXPECT_EQ(counts.down, 1);
  EXPECT_EQ(in().pressedObject(), w.obj("Knob"));
  in().dragBy({30, 4});
  const Seen& s = frame();
  EXPECT_EQ(s.mouseX, 30.0f);
  EXPECT_NEAR(w.obj("Knob")->localEulerAngles().y, 30.0f, 1e-3);
  EXPECT_EQ(frame().mouseX, 0.0f);  // movement is per frame
  EXPECT_NEAR(w.obj("Knob")->localEulerAngles().y, 30.0f, 1e-3);
  // These two drags reach the handler separately, which makes three with the first, while the axis
  // shows their sum of -15. The knob turns back from 30 to 15 degrees, and dragX ends at 30 - 10 -
  // 5 = 15.
  in().dragBy({-10, 0});
  in().dragBy({-5, 0});
  EXPECT_EQ(frame().mouseX, -15.0f);
  EXPECT_EQ(counts.drags, 3);
  EXPECT_EQ(counts.dragX, 15.0f);
  in().release();
  EXPECT_EQ(counts.up, 1);
  EXPECT_FALSE(in().pointerHeld());
  in().dragBy({50, 0});
  EXPECT_EQ(frame().mouseX, 50.0f);  // the pointer still moves, but nothing is held
  EXPECT_EQ(counts.drags, 3);
  // onPointerUp cleared held, so the 50 units on the axis turn nothing.
  EXPECT_NEAR(w.obj("Knob")->localEulerAngles().y, 15.0f, 1e-3);

  // A press elsewhere, or on nothing, reaches no handler; a disabled handler hears nothing.
  in().pressOn(w.obj("Wall"));
  in().dragBy({5, 0});
  in().pressOn(nullptr);  // releases the press on the wall first
  // A press on nothing still counts as a held pointer; only the pressed object is null.
  EXPECT_TRUE(in().pointerHeld());
  EXPECT_EQ(in().pressedObject(), nullptr);
  in().release();
  // Disabled before the press, so the totals below stay as the first press and release left them.
  spin->setEnabled(false);
  in().pressOn(w.obj("Knob"));
  in().release();
  EXPECT_EQ(counts.down, 1);
  EXPECT_EQ(counts.up, 1);
  EXPECT_EQ(counts.drags, 3);
}

TEST_F(InputTest, PressedObjectDestroyedWhileHeldIsSkipped) {
  PressCounts counts;
  w.comp<Spinner>("Knob")->counts = &counts;
  in().pressOn(w.obj("Knob"));
  w.engine->destroy(w.obj("Knob"));
  frame();
  EXPECT_EQ(in().pressedObject(), nullptr);
  in().dragBy({10, 0});  // would reach a freed handler
  EXPECT_EQ(frame().mouseX, 10.0f);
  in().release();
  EXPECT_EQ(counts.down, 1);
  EXPECT_EQ(counts.drags, 0);
  // The handler went with its object, so the release finds nothing to call.
  EXPECT_EQ(counts.up, 0);
  EXPECT_FALSE(in().pointerHeld());
}

TEST_F(InputTest, HandlerThatAddsAComponentDuringPressIsSafe) {
  PressCounts counts;
  Spinner* spin = w.comp<Spinner>("Knob");
  spin->counts = &counts;
  spin->addOnDown = true;
  for (int i = 0; i < 20; ++i) {  // enough additions to move the component list's storage
    in().pressOn(w.obj("Knob"));
    in().release();
  }
  EXPECT_EQ(counts.down, 20);
  EXPECT_EQ(counts.up, 20);
  // One Spinner and the 20 readers added by the presses.
  EXPECT_EQ(w.obj("Knob")->components().size(), 21u);
}

}  // namespace
