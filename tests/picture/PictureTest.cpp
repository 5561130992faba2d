#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/window/Picture.h"
#include "app/scenario/Scenario.h"
#include "platform/picture/ScenePicture.h"
#include "platform/ui/Layout.h"
#include "platform/scene/Screen.h"
#include "store/TempFolder.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

// A hero in the middle of the world, a red button at the lower left, a white label at
// the upper right, all laid out on anchors.
const char* kScene = R"({"objects": [
  {"name": "Hero", "tag": "Player", "components": [
    {"type": "PlayerCharacter"}, {"type": "CapsuleShape", "radius": 0.4, "height": 1.8}]},
  {"name": "Canvas", "components": [{"type": "ScreenRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                     "size": [0, 0]}],
   "children": [
    {"name": "Go", "components": [
      {"type": "ScreenRect", "anchorMin": [0.05, 0.05], "anchorMax": [0.3, 0.2], "size": [0, 0]},
      {"type": "Image", "color": [1, 0, 0, 1]}, {"type": "Button"}],
     "children": [{"name": "Text", "components": [{"type": "Text", "text": "Go"}]}]},
    {"name": "Label", "components": [
      {"type": "ScreenRect", "anchorMin": [0.6, 0.8], "anchorMax": [0.95, 0.9], "size": [0, 0]},
      {"type": "Text", "text": "WWW 123"}]}]}]})";

struct Box {
  int x0, y0, x1, y1;  // picture pixels, top-left origin
};
Box toPicture(const PixelRect& r, int h) {
  return {static_cast<int>(r.x0), h - static_cast<int>(r.y1), static_cast<int>(r.x1), h - static_cast<int>(r.y0)};
}
bool near(const Color& a, const Color& b, float tol = 0.04f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}
int inkIn(const Pixels& p, const Box& b) {
  int n = 0;
  for (int y = std::max(0, b.y0); y < std::min(p.height(), b.y1); ++y)
    for (int x = std::max(0, b.x0); x < std::min(p.width(), b.x1); ++x) {
      Color c = p.colorAt(x, y);
      n += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
    }
  return n;
}

class ScenePictureAt : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScenePictureAt, DrawsWhatTheLayoutPlacesWhereItPlacesIt) {
  auto [w, h] = GetParam();
  TestWorld world;
  world.engine->module<Screen>().setSize(w, h);
  world.loadScene(kScene);
  ScenePainter painter(gamePictureHooks());
  ASSERT_TRUE(painter.text().ready()) << painter.text().problem();
  Pixels pic(w, h);
  painter.draw(*world.engine, pic);

  // The hero's mark at the centre (the facing line points up the picture, so look below it).
  const PictureStyle& st = painter.style();
  EXPECT_TRUE(near(pic.colorAt(w / 2, h / 2 + 3), st.markColors.at("Player")));
  EXPECT_FALSE(near(pic.colorAt(w / 2, h / 2 + h / 8), st.markColors.at("Player")));

  // The button's panel colour inside its rectangle, away from its border and label.
  Box go = toPicture(screenRectOf(*world.engine, *world.engine->findAny("Canvas/Go")), h);
  EXPECT_NEAR(go.x0, 0.05 * w, 1.0);
  EXPECT_NEAR(go.y1, 0.95 * h, 1.0);
  int gw = go.x1 - go.x0, gh = go.y1 - go.y0;
  EXPECT_TRUE(near(pic.colorAt(go.x0 + gw / 10, go.y0 + gh / 2), {1, 0, 0, 1}));
  EXPECT_TRUE(near(pic.colorAt(go.x1 - gw / 10, go.y1 - gh / 3), {1, 0, 0, 1}));
  EXPECT_FALSE(near(pic.colorAt(go.x1 + 5, go.y0 + gh / 2), {1, 0, 0, 1}));
  // Its label's white ink sits inside the button.
  EXPECT_GT(inkIn(pic, go), 20);

  // The label's ink is inside the label's rectangle and nowhere around it.
  Box label = toPicture(screenRectOf(*world.engine, *world.engine->findAny("Canvas/Label")), h);
  EXPECT_GT(inkIn(pic, label), 50);
  Box above{label.x0, label.y0 - 40, label.x1, label.y0};
  Box left{label.x0 - 60, label.y0, label.x0, label.y1};
  EXPECT_EQ(inkIn(pic, above), 0);
  EXPECT_EQ(inkIn(pic, left), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScenePictureAt,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{800, 600}));

// The same frame draws the same picture; a picture of another size scales the UI.
TEST(ScenePicture, IsAFunctionOfTheFrame) {
  TestWorld world;
  world.engine->module<Screen>().setSize(640, 360);
  world.loadScene(kScene);
  ScenePainter a(gamePictureHooks()), b(gamePictureHooks());
  Pixels pa(640, 360), pb(640, 360);
  a.draw(*world.engine, pa);
  b.draw(*world.engine, pb);
  EXPECT_TRUE(std::equal(pa.data(), pa.data() + 640 * 360, pb.data()));
  Pixels half(320, 180);
  a.draw(*world.engine, half);
  EXPECT_TRUE(near(half.colorAt(static_cast<int>(0.06 * 320), static_cast<int>(0.87 * 180)), {1, 0, 0, 1}));
}

// Arabic joins its letters: two behs side by side are narrower than two alone, and a
// line mixing scripts and digits draws every part.
TEST(TextPainter, JoinsArabicAndKeepsEveryRun) {
  TextPainter t;
  ASSERT_TRUE(t.ready()) << t.problem();
  const int alone = t.line("\u0628", 32).width;
  const int joined = t.line("\u0628\u0628", 32).width;
  ASSERT_GT(alone, 0);
  EXPECT_LT(joined, 2 * alone);
  const int arabic = t.line("\u0627\u0644\u0645\u0633\u062a\u0648\u0649", 32).width;
  const int digits = t.line("12", 32).width;
  EXPECT_GE(t.line("\u0627\u0644\u0645\u0633\u062a\u0648\u0649 12", 32).width, arabic + digits);
  EXPECT_GT(t.line("Seviye \u015e\u0130\u011f \u0423\u0440\u043e\u0432\u0435\u043d\u044c", 32).width, 0);
}

// Arrow labels keep their direction whatever was drawn before them: after Arabic, "<" and
// ">" are drawn as they are drawn alone, not mirrored.
TEST(TextPainter, ArrowsKeepTheirDirectionAfterRightToLeftText) {
  auto draw = [](TextPainter& t, const std::string& text) {
    Pixels p(60, 40);
    p.clear({0, 0, 0, 1});
    t.drawCentred(p, 0, 0, 60, 40, text, 24, {1, 1, 1, 1});
    return std::vector<std::uint32_t>(p.data(), p.data() + 60 * 40);
  };
  for (const char* arrow : {"<", ">"}) {
    SCOPED_TRACE(arrow);
    TextPainter fresh, after;
    ASSERT_TRUE(fresh.ready()) << fresh.problem();
    const auto alone = draw(fresh, arrow);
    Pixels scratch(300, 60);
    for (int size : {12, 18, 24, 30})
      after.drawCentred(scratch, 0, 0, 300, 60, "\u0641\u064a\u0644\u0643\u0648\u0631 \u0627\u0644\u062c\u0633\u0648\u0631",
                        static_cast<float>(size), {1, 1, 1, 1});
    EXPECT_EQ(draw(after, arrow), alone);
  }
}

// A scenario's screenshot lands in the screenshot folder; a name with folder parts is
// refused before the run.
TEST(Screenshots, ScenarioStepWritesAPngAndRefusesPaths) {
  kalkan::test::TempFolder dir;
  SessionOptions o;
  o.screenshotDir = dir.path();
  std::ostringstream out, err;
  Json ok = Json::parse(R"({"scene": "Menu", "steps": [{"at": 0.5, "screenshot": "menu.png"}], "until": 1})");
  ASSERT_EQ(runScenario(ok, "shot.json", o, out, err), 0) << out.str() << err.str();
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "menu.png"));
  char sig[8] = {};
  std::ifstream(dir.path() / "menu.png", std::ios::binary).read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  for (const char* bad : {"../up.png", "/tmp/abs.png", "a/b.png", "noext", ".hidden.png"}) {
    Json j = Json::parse(R"({"scene": "Menu", "steps": [{"at": 0.5, "screenshot": ""}], "until": 1})");
    j["steps"][0]["screenshot"] = bad;
    std::ostringstream o2, e2;
    EXPECT_EQ(runScenario(j, "bad.json", o, o2, e2), 2) << bad;
    EXPECT_NE(e2.str().find("no folders"), std::string::npos) << e2.str();
  }
}

}  // namespace
