/*
 * Loads small JSON scenes into a test world, drives the widgets through their C++ setters and
 * clicks, and checks the values they settle on and the events they send. Scene bindings route
 * those events to one listener component, which appends a short string per call, so comparing its
 * list checks both the number and the order of notifications. Tests that need bad input feed in
 * NaN or infinity. The layout and camera tests load scenes of their own and set the screen size,
 * on which their expected numbers depend.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenRect.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTweens.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Receives the widgets' scene-bound events, as a game component would.
class Listener : public Component {
 public:
  std::vector<std::string> heard;
  // Scales by ten and rounds, so one decimal place survives as an integer: 60 becomes "f600" and 5
  // becomes "f50".
  void OnFloat(float v) { heard.push_back("f" + std::to_string(static_cast<int>(std::lround(v * 10)))); }
  void OnBool(bool b) { heard.push_back(b ? "on" : "off"); }
  void OnInt(int i) { heard.push_back("i" + std::to_string(i)); }
  void Clicked() { heard.push_back("click"); }
  static void describe(Describer<Listener>& d) {
    // The scene's "call" strings, such as L#Listener.OnFloat, use the names given here, so
    // renaming one means changing the scene as well.
    d.op("OnFloat", &Listener::OnFloat).op("OnBool", &Listener::OnBool).op("OnInt", &Listener::OnInt)
        .op("Clicked", &Listener::Clicked);
  }
};

// Reads through the type's field table instead of the C++ getter, so a test can check that both
// give the same value. An unknown name yields a string, which makes a comparison with a number
// fail.
Json fieldOf(const Component& c, const char* name) {
  const FieldInfo* f = c.typeInfo().field(name);
  return f ? f->get(c) : Json("no such field");
}

// Each test gets a fresh world and scene, so nothing heard in one test carries over. Listener is
// registered while the world is constructed, before SetUp loads a scene that names it.
struct WidgetTest : ::testing::Test {
  TestWorld w{[](TypeRegistry& r) { r.add<Listener>("Listener"); }};
  // Returns a reference to the component's own list, so heard().clear() empties the live record.
  std::vector<std::string>& heard() { return w.comp<Listener>("L")->heard; }
  void SetUp() override {
    w.loadScene(R"([
      {"name": "L", "components": [{"type": "Listener"}]},
      {"name": "Canvas", "children": [
        {"name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 100, "value": 250,
                                        "onValueChanged": [{"call": "L#Listener.OnFloat"}]}]},
        {"name": "Switch", "components": [{"type": "Toggle", "isOn": true,
                                           "onValueChanged": [{"call": "L#Listener.OnBool"}]}]},
        {"name": "Caption", "components": [{"type": "Text", "text": "?"}]},
        {"name": "Quality", "components": [{"type": "Dropdown", "options": ["Low", "Mid", "High"], "value": 9,
                                            "captionText": "Canvas/Caption#Text",
                                            "onValueChanged": [{"call": "L#Listener.OnInt"}]}]},
        {"name": "Empty", "components": [{"type": "Dropdown", "onValueChanged": [{"call": "L#Listener.OnInt"}]}]},
        {"name": "Play", "components": [{"type": "Button", "onClick": [{"call": "L#Listener.Clicked"}]}]},
        {"name": "Logo", "components": [{"type": "Image", "color": [1, 0.5, 0.5, 0.25], "fill": 0.5}]}
      ]}
    ])");
  }
};

TEST_F(WidgetTest, SliderKeepsItsValueInRangeAndWholeAndNotifiesOnlyOnChange) {
  auto* s = w.comp<Slider>("Canvas/Bar");
  EXPECT_EQ(s->value(), 100.0f);  // the scene's 250, fitted to the range
  EXPECT_EQ(fieldOf(*s, "value"), Json(100.0f));
  // Fitting 250 down to 100 during loading sends no event.
  EXPECT_TRUE(heard().empty());

  struct Case {
    float min, max;
    bool whole;
    float in, out;
  };
  // Bounds may be given in reverse: with 10 and 0, an input of 20 ends at 10 and -1 at 0. In the
  // 0.5 to 2.5 case, rounding 2.5 up to 3 would leave the range, so 2 is expected.
  const Case cases[] = {
      {0, 100, false, 150, 100}, {0, 100, false, -5, 0},  {0, 10, true, 3.6f, 4},   {0, 10, true, 3.4f, 3},
      {0, 10, true, 9.7f, 10},   {10, 0, false, 5, 5},    {10, 0, false, 20, 10},   {10, 0, false, -1, 0},
      {0.2f, 0.8f, true, 0.5f, 0.2f},  // no whole number in range: the lower end
      {0.5f, 2.5f, true, 2.5f, 2},     // rounding never leaves the range
      {5, 5, false, 7, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " <- " + std::to_string(c.in));
    s->setValueQuietly(0);
    s->setWholeNumbers(c.whole);
    s->setMinValue(c.min);
    s->setMaxValue(c.max);
    s->setValue(c.in);
    EXPECT_FLOAT_EQ(s->value(), c.out);
    // The 5 to 5 case has a range of zero width, where a plain division by the width would not
    // give a finite number.
    EXPECT_TRUE(std::isfinite(s->normalizedValue()));
  }

  s->setWholeNumbers(false);
  s->setMinValue(0);
  s->setMaxValue(100);
  s->setValueQuietly(40);
  // The cases above notified the same listener, so their entries are dropped before the exact list
  // is checked.
  heard().clear();
  s->setValue(40);     // unchanged
  s->setValue(kNaN);   // ignored
  s->setValue(60);
  s->setValue(60);
  s->setValue(130);    // 100
  s->setValue(100);    // already 100
  s->setValueQuietly(10);
  s->setMaxValue(5);   // the range shrinks under the value: it moves, and says so
  EXPECT_EQ(heard(), (std::vector<std::string>{"f600", "f1000", "f50"}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
}

TEST_F(WidgetTest, ToggleAndDropdownNotifyOnlyOnChange) {
  auto* t = w.comp<Toggle>("Canvas/Switch");
  t->setIsOn(true);
  t->setIsOn(false);
  t->setIsOn(false);
  // Turns the toggle back on silently, so the click below flips it off and accounts for the second
  // "off".
  t->setIsOnWithoutNotify(true);
  EXPECT_TRUE(t->click());
  t->setInteractable(false);
  EXPECT_FALSE(t->click());
  EXPECT_EQ(heard(), (std::vector<std::string>{"off", "off"}));

  heard().clear();
  auto* d = w.comp<Dropdown>("Canvas/Quality");
  EXPECT_EQ(d->value(), 2);  // the scene's 9, fitted to three options
  EXPECT_EQ(w.comp<Text>("Canvas/Caption")->text(), "High");
  d->setValue(2);
  d->setValue(7);  // still 2
  d->setValue(0);
  d->setValue(-4);  // still 0
  d->setValue(1);
  EXPECT_EQ(heard(), (std::vector<std::string>{"i0", "i1"}));
  EXPECT_EQ(w.comp<Text>("Canvas/Caption")->text(), "Mid");
  // A fourth option makes index 3 valid; with three options it would have been fitted to 2.
  d->addOptions({"Ultra"});
  d->setValue(3);
  EXPECT_EQ(d->selectedText(), "Ultra");
}

TEST_F(WidgetTest, DropdownWithoutOptionsReadsZeroAndNeverReadsPastTheList) {
  auto* d = w.comp<Dropdown>("Canvas/Empty");
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(d->selectedText(), "");
  d->setValue(3);
  d->setValue(-1);
  EXPECT_EQ(d->value(), 0);
  EXPECT_TRUE(heard().empty());

  auto* q = w.comp<Dropdown>("Canvas/Quality");
  // Clearing takes the value from 2 to 0 and blanks the caption without an event: the list checked
  // at the end holds only "i1".
  q->clearOptions();
  EXPECT_EQ(q->value(), 0);
  EXPECT_EQ(w.comp<Text>("Canvas/Caption")->text(), "");
  q->addOptions({"A", "B"});
  q->setValue(1);
  EXPECT_EQ(heard(), (std::vector<std::string>{"i1"}));
}

TEST_F(WidgetTest, ButtonClicksOnlyWhenInteractableEnabledAndShown) {
  auto* b = w.comp<Button>("Canvas/Play");
  EXPECT_TRUE(b->click());
  b->setInteractable(false);
  EXPECT_FALSE(b->click());
  // Each condition is restored before the next is broken, so every refusal has a single cause.
  b->setInteractable(true);
  w.obj("Canvas")->setActive(false);  // hidden through its parent
  EXPECT_FALSE(b->click());
  w.obj("Canvas")->setActive(true);
  b->setEnabled(false);
  EXPECT_FALSE(b->click());
  b->setEnabled(true);
  EXPECT_TRUE(b->click());
  EXPECT_EQ(heard(), (std::vector<std::string>{"click", "click"}));
}

TEST_F(WidgetTest, ImageNeverStoresNaNWhateverItIsGiven) {
  auto* img = w.comp<Image>("Canvas/Logo");
  EXPECT_FLOAT_EQ(img->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(img->fill(), 0.5f);
  img->setAlpha(kNaN);
  img->setColor({kNaN, kInf, 0.1f, -kInf});
  img->setFill(kNaN);
  img->setDrawnAlpha(kInf);
  img->crossFadeAlpha(kNaN, 1.0f, false);
  img->crossFadeAlpha(0.5f, kNaN, false);
  tweenFade(w.engine->tweens(), img, kNaN, 0.5f);
  w.engine->tweens().value(0, kInf, 0.5f, [img](float v) { img->setFill(v); });
  // The fades and tweens write their values as time passes, so the world must run beyond their 0.5
  // seconds before the results are checked.
  w.run(1.0f);
  const Color c = img->color();
  for (float v : {c.r, c.g, c.b, c.a, img->fill(), img->drawnAlpha(), img->visibleAlpha()})
    EXPECT_TRUE(std::isfinite(v));
  // Channels are judged one by one: the NaN red keeps the scene's 1, while the finite blue of 0.1
  // is accepted.
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.b, 0.1f);
  // Colour alpha may overshoot, as the loading overlay's fades do; the drawn one may not.
  img->setAlpha(1.3f);
  EXPECT_FLOAT_EQ(img->alpha(), 1.3f);
  img->setFill(2.0f);
  EXPECT_EQ(img->fill(), 1.0f);
  img->setDrawnAlpha(-1.0f);
  EXPECT_EQ(img->drawnAlpha(), 0.0f);
}

TEST_F(WidgetTest, CrossFadeAnimatesTheDrawnAlphaOnScaledTimeAndANewOneReplacesTheOld) {
  auto* img = w.comp<Image>("Canvas/Logo");
  img->setDrawnAlpha(0);
  img->crossFadeAlpha(1, 1.5f, false);
  w.run(0.75f);
  EXPECT_NEAR(img->drawnAlpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(fieldOf(*img, "canvasRendererAlpha").get<float>(), 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(img->alpha(), 0.25f);  // the colour is not touched
  // Starts from the current 0.5, so halfway through its 0.5 seconds the drawn alpha is 0.25.
  img->crossFadeAlpha(0, 0.5f, false);
  w.run(0.25f);
  EXPECT_NEAR(img->drawnAlpha(), 0.25f, 1e-3f);
  // Runs past the 0.75 seconds the first fade had left; had it survived, it would have pulled the
  // alpha back towards 1.
  w.run(2.0f);
  EXPECT_EQ(img->drawnAlpha(), 0.0f);
}

TEST(ScreenRectLayout, SizesFollowTheParentAndTheScreenAndEdgeOffsetsWinInAnyKeyOrder) {
  TestWorld w;
  w.engine->module<Screen>().setSize(1024, 768);
  w.loadScene(R"([
    {"name": "Canvas", "components": [{"type": "ScreenRect", "offsetMin": [0, 0], "offsetMax": [0, 0],
                                       "anchorMin": [0, 0], "anchorMax": [1, 1]}],
     "children": [
       {"name": "Panel", "components": [{"type": "ScreenRect", "offsetMax": [-10, -20], "anchorMax": [0.5, 1],
                                         "size": [5, 5], "offsetMin": [10, 20], "anchorMin": [0, 0]}],
        "children": [{"name": "Stick", "components": [{"type": "ScreenRect", "size": [50, 40],
                                                        "anchoredPosition": [7, 8]}]}]}]}
  ])");
  auto* canvas = w.comp<ScreenRect>("Canvas");
  auto* panel = w.comp<ScreenRect>("Canvas/Panel");
  auto* stick = w.comp<ScreenRect>("Canvas/Panel/Stick");
  EXPECT_EQ(canvas->size(), (Vec2{1024, 768}));
  // Half of 1024 is 512, less 10 at each side; the full height of 768 loses 20 at each end. The
  // scene's size of 5 by 5 has no effect, though it sits between the two offsets.
  EXPECT_EQ(panel->size(), (Vec2{512 - 20, 768 - 40}));
  EXPECT_EQ(panel->offsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(panel->offsetMax(), (Vec2{-10, -20}));
  EXPECT_EQ(fieldOf(*panel, "offsetMax"), Json::array({-10.0f, -20.0f}));
  EXPECT_EQ(stick->size(), (Vec2{50, 40}));
  EXPECT_EQ(stick->anchoredPosition(), (Vec2{7, 8}));

  // Moving one edge leaves the other where it was.
  panel->setOffsetMin({0, 0});
  EXPECT_EQ(panel->offsetMax(), (Vec2{-10, -20}));
  EXPECT_EQ(panel->size(), (Vec2{512 - 10, 768 - 20}));
  panel->stretchToParent();
  EXPECT_EQ(panel->size(), (Vec2{1024, 768}));
  stick->setAnchorMin({0, 0});
  stick->setAnchorMax({1, 0});
  // With the anchors spread across the parent's width, the earlier 50 is added to the 1024 span.
  // The vertical anchors coincide, so the height stays 40.
  EXPECT_EQ(stick->size(), (Vec2{1024 + 50, 40}));
  // Sets the resulting size, not an amount added to the anchor span: the width becomes 100, not
  // 1124.
  stick->setSize({100, 10});
  EXPECT_EQ(stick->size(), (Vec2{100, 10}));
  // One NaN coordinate rejects the whole vector, so y stays 8 instead of becoming 0.
  stick->setAnchoredPosition({kNaN, 0});
  EXPECT_EQ(stick->anchoredPosition(), (Vec2{7, 8}));
}

TEST(CameraLookup, MainCameraIsFoundByTagAndTakesTheScreensAspect) {
  TestWorld w;
  w.loadScene(R"([
    {"name": "Off", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
    {"name": "Side", "components": [{"type": "Camera"}]},
    {"name": "Eye", "tag": "MainCamera", "position": [0, 2, 0], "components": [{"type": "Camera", "fieldOfView": 40}]}
  ])");
  // Off has the tag but is inactive, and Side is active but untagged, which leaves Eye.
  Camera* cam = Camera::main(*w.engine);
  ASSERT_EQ(cam, w.comp<Camera>("Eye"));
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 40.0f);
  // Resizing after the camera was found shows that the aspect follows the current screen size.
  w.engine->module<Screen>().setSize(1024, 768);
  EXPECT_NEAR(cam->aspect(), 4.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(fieldOf(*cam, "aspect").get<float>(), 4.0f / 3.0f, 1e-6f);
  // This point is the centre of a 1024 by 768 screen, so the ray runs straight along z from the
  // camera's position.
  CameraRay r = cam->rayThrough({512, 384});
  EXPECT_EQ(r.origin, (Vec3{0, 2, 0}));
  EXPECT_NEAR(r.direction.z, 1.0f, 1e-5f);
  // Side is still enabled, but an untagged camera is no fallback, so the lookup gives null.
  cam->setEnabled(false);
  EXPECT_EQ(Camera::main(*w.engine), nullptr);
}

}  // namespace
