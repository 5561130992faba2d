#include <gtest/gtest.h>

#include <sstream>

#include "app/scenario/Scenario.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Image.h"
#include "platform/scene/Screen.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// A full-screen button under a half-screen panel; the button's own image child and
// label are part of it. Each button switches a marker off, so a test can see it fire.
const char* kScene = R"({"objects": [
  {"name": "Hit", "children": [{"name": "Under"}, {"name": "Top"}]},
  {"name": "Canvas", "components": [{"type": "ScreenRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                     "size": [0, 0]}],
   "children": [
    {"name": "Under", "components": [
      {"type": "ScreenRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"call": "Hit/Under.SetActive", "arg": false}]}],
     "children": [
      {"name": "Icon", "components": [{"type": "ScreenRect", "size": [200, 200]}, {"type": "Image"}]},
      {"name": "Label", "components": [{"type": "Text", "text": "under"}]}]},
    {"name": "Panel", "components": [
      {"type": "ScreenRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, {"type": "Image"}],
     "children": [
      {"name": "Top", "components": [
        {"type": "ScreenRect", "anchorMin": [0.6, 0.6], "anchorMax": [0.9, 0.9], "size": [0, 0]},
        {"type": "Image"}, {"type": "Button", "onClick": [{"call": "Hit/Top.SetActive", "arg": false}]}]}]}]}]})";

TEST(TapRule, ATapGoesToTheTopmostWidgetThatTakesClicks) {
  struct Case {
    const char* what;
    bool panelShown;
    bool panelImageOn;
    float panelAlpha;
    const char* tapped;
    const char* coveredBy;  // "" when the tap goes through
  };
  const Case cases[] = {
      {"a panel over the button blocks it", true, true, 1, "Canvas/Under", "Canvas/Panel"},
      {"a dim panel blocks it too", true, true, 0.1f, "Canvas/Under", "Canvas/Panel"},
      {"a hidden panel blocks nothing", false, true, 1, "Canvas/Under", ""},
      {"a panel without an image takes no clicks", true, false, 1, "Canvas/Under", ""},
      {"a panel faded out to nothing lets taps through", true, true, 0, "Canvas/Under", ""},
      {"a button on the panel is on top", true, true, 1, "Canvas/Panel/Top", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld world;
    world.loadScene(kScene);
    Engine& e = *world.engine;
    SceneObject* panel = e.findAny("Canvas/Panel");
    panel->setActive(c.panelShown);
    panel->component<Image>()->setEnabled(c.panelImageOn);
    panel->component<Image>()->setAlpha(c.panelAlpha);
    TapResult r = tapWidget(e, *e.findAny(c.tapped));
    EXPECT_EQ(r.coveredBy, c.coveredBy);
    EXPECT_EQ(r.took, std::string(c.coveredBy).empty());
    std::string marker = std::string("Hit/") + (std::string(c.tapped) == "Canvas/Under" ? "Under" : "Top");
    EXPECT_EQ(e.findAny(marker)->ownActive(), !r.took);
  }
}

// A click at a point lands on what is drawn on top there; the button's own image and
// label hand it on to the button.
TEST(TapRule, AClickAtAPointPressesTheButtonOnTop) {
  TestWorld world;
  world.engine->module<Screen>().setSize(1000, 1000);
  world.loadScene(kScene);
  Engine& e = *world.engine;
  e.findAny("Canvas/Panel")->component<Image>()->setEnabled(false);
  EXPECT_EQ(clickTargetAt(e, {500, 500}), e.findAny("Canvas/Under/Icon"));
  EXPECT_EQ(clickAt(e, {500, 500}), e.findAny("Canvas/Under"));  // on the icon child
  EXPECT_FALSE(e.findAny("Hit/Under")->ownActive());
  EXPECT_EQ(clickTargetAt(e, {750, 750}), e.findAny("Canvas/Panel/Top"));
  EXPECT_EQ(clickAt(e, {750, 750}), e.findAny("Canvas/Panel/Top"));
  EXPECT_FALSE(e.findAny("Hit/Top")->ownActive());
  EXPECT_EQ(clickAt(e, {-5, 500}), nullptr);  // off the screen
}

// The stuck load: with Level1's level menu open at time scale 0, the in-play Menu button
// under it used to take the tap and start a load that never moved. Now the tap is
// refused, naming the menu, and the menu's own button leaves at normal speed.
TEST(TapRule, TheOpenLevelMenuKeepsTheInPlayMenuButtonFromStartingAStuckLoad) {
  std::ostringstream out, err;
  SessionOptions o;
  ASSERT_EQ(runScenarioFile(std::filesystem::path(KALKAN_SOURCE_DIR) / "tests/scenarios/level1_covered_menu_button.json",
                            o, out, err),
            0)
      << out.str() << err.str();
  EXPECT_NE(out.str().find("tap Canvas/MenuButton: refused, covered by HUD/LevelMenu"), std::string::npos) << out.str();
}

}  // namespace
