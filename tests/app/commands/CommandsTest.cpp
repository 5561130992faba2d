/*
 * Drives the content check, the scene loader, the scenario runner and the default session from
 * inside the test process, then judges them by return status and by the text they print. Content
 * tests write a small folder with planted faults into a temporary directory and look for the
 * message each fault should give, along with the absence of messages about sound data. Loader
 * tests run the real game content in a test world and step it frame by frame. Session tests play a
 * whole run, match its timeline against ordered milestones, then reopen the save folder to compare
 * the stored values with the printed ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/Commands.h"
#include "app/scenario/Scenario.h"
#include "platform/load/SceneLoader.h"
#include "platform/store/SaveStore.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace kalkan;
namespace fs = std::filesystem;

namespace {

// Each milestone appears in the timeline, in this order.
void expectInOrder(const std::string& t, std::initializer_list<const char*> milestones) {
  // The search resumes at the start of the last match, not past its end, so order is enforced but
  // two neighbouring milestones may match overlapping text. The same milestone listed twice in a
  // row would be met by one occurrence.
  std::size_t at = 0;
  for (const char* milestone : milestones) {
    std::size_t found = t.find(milestone, at);
    // A fatal assertion leaves only this helper, not the test that called it. That is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE, which stops the test as well.
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << milestone << "\n" << t;
    at = found;
  }
}

using test::TempDir;

TEST(ContentValidate, NamesEveryFaultAndFails) {
  TempDir d;
  // The list and the folder disagree both ways: "Missing" is listed without a file, and the Stray
  // files exist without being listed. "Fine" is the control, sound and listed.
  d.write("scenes.json", R"({"scenes": ["Broken", "Fine", "Missing"]})");
  d.write("scenes/Stray.json", R"({"objects": []})");
  d.write("scenes/Stray.navmesh", "");
  d.write("scenes/Fine.json", R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": "ok"}]}]})");
  d.write("scenes/Broken.json", R"({"objects": [
    {"name": "HUD", "components": [{"type": "Text", "text": 5}],
     "children": [{"name": "Bar", "components": [{"type": "Wobbler"}]}]},
    {"name": "Go", "components": [{"type": "Button", "onClick": [{"call": "HUD/Nope#Text.text"}]}]}]})");
  d.write("templates/Soldier.json", R"({"object": {"name": "Soldier", "components": [{"type": "Image", "sprite": "NoSuchPicture"}]}})");
  d.write("items.json", R"({"items": [{"id": 23, "name": "Sword", "kind": "spoon"}]})");
  std::ostringstream out, err;
  // One pass has to collect all the faults. A validator that stopped at the first broken file
  // would still return 1, but would fail the message checks below.
  EXPECT_EQ(runValidate(d.path, out, err), 1);
  std::string e = err.str();
  // Messages carry the file, the object's path from its root and the component, so the nested Bar
  // is expected as "HUD/Bar" and not just "Bar".
  EXPECT_NE(e.find("scenes/Broken.json: object \"HUD\": component Text: field \"text\": expected a string"), std::string::npos) << e;
  EXPECT_NE(e.find("scenes/Broken.json: object \"HUD/Bar\": component Wobbler: unknown component type"), std::string::npos) << e;
  EXPECT_NE(e.find("no object at path \"HUD/Nope\""), std::string::npos) << e;
  EXPECT_NE(e.find("templates/Soldier.json: object \"Soldier\": component Image: field \"sprite\": no picture named"), std::string::npos) << e;
  EXPECT_NE(e.find("items.json: items[0] (id 23): \"kind\" must be one of"), std::string::npos) << e;
  EXPECT_NE(e.find("scene \"Missing\" has no file scenes/Missing.json"), std::string::npos) << e;
  EXPECT_NE(e.find("scenes/Stray.json: a scene file that scenes.json does not name"), std::string::npos) << e;
  EXPECT_NE(e.find("scenes/Stray.navmesh: a navigation mesh that no scene's surface names"), std::string::npos) << e;
  // The sound scene must not be mentioned at all, which guards against a check that reports faults
  // too freely.
  EXPECT_EQ(e.find("Fine.json"), std::string::npos) << e;
}

// A point an agent is sent to off the navigation surface is never reached: the agent stops
// at the nearest point of the surface and its arrival test never holds.
TEST(ContentValidate, NamesEveryPointAnAgentIsSentToOffTheSurface) {
  TempDir d;
  // The surface reaches 10 m from the origin along x and z. Farmer's -15, Stall's z of 15, Far's x
  // of 15 and Wolf's z of -12 fall outside it, while Baker's -5, Well at (5, 0, 5) and Near at x =
  // 5 fall inside.
  d.write("scenes.json", R"({"scenes": ["Yard"]})");
  // The surface is 20 m square round the origin: x = 15 is off it, x = 5 on it.
  d.write("scenes/Yard.json", R"({"objects": [
    {"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [20, 20]}]}]},
    {"name": "Far", "position": [15, 0, 0]}, {"name": "Near", "position": [5, 0, 0]},
    {"name": "Market", "children": [{"name": "Well", "position": [5, 0, 5]}, {"name": "Stall", "position": [0, 0, 15]}]},
    {"name": "Farmer", "components": [{"type": "NavAgent"}, {"type": "Halk", "Hedef": [-15, 0, 0]}]},
    {"name": "Baker", "components": [{"type": "NavAgent"}, {"type": "Halk", "Hedef": [-5, 0, 0]}]},
    {"name": "Wanderer", "components": [{"type": "NavAgent"}, {"type": "Halk2", "destinationTransforms": "Market"}]},
    {"name": "Guide", "components": [{"type": "NavAgent"}]},
    {"name": "Path", "components": [{"type": "PathMovement", "moveObject": "Guide",
        "pathTransforms": [{"pathTransform": "Near"}, {"pathTransform": "Far"}]}]},
    {"name": "Wolf", "position": [0, 0, -12], "components": [{"type": "NavAgent"}, {"type": "Wolf"}]}]})");
  std::ostringstream out, err;
  EXPECT_EQ(runValidate(d.path, out, err), 1);
  const std::string e = err.str();
  // The four cases reach a point in different ways: a point written in the field, a child of a
  // named parent, an indexed entry of a path moving another object, and the agent's own position.
  for (const char* off : {"scenes/Yard.json, object Farmer, field \"Hedef\": the point (-15.00, 0.00, 0.00)",
                          "scenes/Yard.json, object Wanderer, field \"destinationTransforms\" (Market/Stall): the point",
                          "scenes/Yard.json, object Path, field \"pathTransforms[1]\" (Far): the point (15.00",
                          "scenes/Yard.json, object Wolf, field \"position\": the point (0.00, 0.00, -12.00)"})
    EXPECT_NE(e.find(off), std::string::npos) << off << "\n" << e;
  EXPECT_NE(e.find("lies off the navigation surface (its nearest point"), std::string::npos) << e;
  // Targets on the surface stay unnamed even when they share a field with a bad one: Market/Well
  // sits beside Market/Stall, and pathTransforms[0] beside pathTransforms[1].
  for (const char* on : {"object Baker", "Market/Well", "pathTransforms[0]"}) EXPECT_EQ(e.find(on), std::string::npos) << on;
  // The exact total catches a false report the name checks would miss, for instance one about an
  // object not listed above.
  EXPECT_NE(e.find("4 problem(s)"), std::string::npos) << e;
}

// The misspelt "objcets" sits beside a valid, empty "objects", so the scene is refused for the
// unknown key alone. The template refers to itself by path and by "@Wave", and must still load
// while its own definition is being read.
TEST(ContentLoad, AStrayTopLevelKeyRefusesTheSceneAndATemplateMayNameItself) {
  TempDir d;
  d.write("scenes.json", R"({"scenes": ["Typo"]})");
  d.write("scenes/Typo.json", R"({"objects": [], "objcets": []})");
  d.write("templates/Wave.json", R"({"object": {"name": "Wave", "components": [
      {"type": "CaptureSystem", "captureSlider": "Wave/Bar#Slider", "enemyType": ["@Wave"], "spawnPoints": ["Wave"]}],
      "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]}})");
  TypeRegistry types;
  registerAllTypes(types);
  LoadReport r;
  auto content = Content::open(d.path, types, r);
  EXPECT_FALSE(content->loadScene("Typo", r));
  EXPECT_NE(r.str().find("field \"objcets\": unknown key"), std::string::npos) << r.str();
  // A fresh report keeps the scene's error out of the template's messages.
  LoadReport t;
  EXPECT_FALSE(content->loadTemplate("Wave", t).empty()) << t.str();
}

// Runs the validator over the content the game uses by default, so a fault added to that data
// fails here with the validator's own message.
TEST(ContentValidate, TheGameContentIsClean) {
  std::ostringstream out, err;
  EXPECT_EQ(runValidate(defaultContentDir(), out, err), 0) << err.str();
}

// Names are looked up in the content's scene list, so a relative path, a file name, an absolute
// path, an empty name and an unlisted level are refused alike.
TEST(SceneLoader, UnknownNamesAreRefusedAndNeverBecomePaths) {
  kalkan::test::TestWorld w{kalkan::test::TestWorld::GameContent{}};
  for (const char* name : {"../scenes/Menu", "Menu.json", "/etc/passwd", "", "Level99"}) {
    EXPECT_FALSE(w.engine->module<SceneLoader>().loadScene(name)) << name;
    EXPECT_FALSE(w.engine->module<SceneLoader>().loadInBackground(name)) << name;
  }
  // Five names, each tried through the direct and the background load, make 5 x 2 = 10 refusals in
  // the log.
  EXPECT_EQ(w.log().count("is not in the content's list of scenes"), 10u);
}

TEST(SceneLoader, BackgroundLoadHoldsItsActivationUntilAllowed) {
  kalkan::test::TestWorld w{kalkan::test::TestWorld::GameContent{}};
  w.loadContentScene("Level3");
  auto load = w.engine->module<SceneLoader>().loadInBackground("Level4");
  ASSERT_TRUE(load);
  // The hold is set before any frame runs. Set later, the load could already have activated.
  load->holdActivation = true;
  w.run(3);
  EXPECT_FALSE(load->isDone());
  // A held load rests at 0.9 and does not count as done, however long it waits. Code that waits
  // for 1.0 before allowing activation would therefore wait for ever.
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_EQ(w.engine->module<SceneLoader>().activeSceneName(), "Level3");
  load->allowActivation();
  // Activation takes effect as frames run, not inside allowActivation, so the world is stepped
  // before the new scene is checked.
  w.frames(2);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(w.engine->module<SceneLoader>().activeSceneName(), "Level4");
}

TEST(SceneLoader, ALoadDroppedOrOvertakenOnItsWayInNeverActivates) {
  kalkan::test::TestWorld w{kalkan::test::TestWorld::GameContent{}};
  auto& sm = w.engine->module<SceneLoader>();
  w.loadContentScene("Level3");
  // Dropped after it was queued to activate at the next frame.
  auto dropped = sm.loadInBackground("Level4");
  // Waiting for the pending change puts the cancel in the narrow gap between "queued to activate"
  // and "activated". Cancelling earlier would test a simpler case.
  ASSERT_TRUE(w.runUntil([&] { return sm.changePending(); }, 2));
  dropped->cancel();
  w.frames(2);
  EXPECT_EQ(sm.activeSceneName(), "Level3");
  EXPECT_FALSE(dropped->isDone());
  // Overtaken by a direct load: reported as dropped, so nobody waits on it for ever.
  auto overtaken = sm.loadInBackground("Level4");
  ASSERT_TRUE(w.runUntil([&] { return sm.changePending(); }, 2));
  // The direct load replaces the queued one, so Level5 and not Level4 has to be active after the
  // next frames.
  ASSERT_TRUE(sm.loadScene("Level5"));
  w.frames(2);
  EXPECT_EQ(sm.activeSceneName(), "Level5");
  EXPECT_TRUE(overtaken->cancelled());
  EXPECT_FALSE(overtaken->isDone());
}

// Runs a scenario given as text with default options. The normal output comes first and the error
// output after it, whatever order they were written in, so callers can search both but can't
// compare positions across the two.
int scenario(const std::string& json, std::string& output) {
  std::ostringstream out, err;
  SessionOptions o;
  int rc = runScenario(Json::parse(json), "test.json", o, out, err);
  output = out.str() + err.str();
  return rc;
}

TEST(Scenario, PassesAndFailsWithEachFailedExpectationNamed) {
  std::string out;
  // The fragment ends with a comma because it is spliced in after the opening brace, ahead of the
  // remaining keys. Both runs below share these objects.
  const char* scene = R"("objects": [
      {"name": "Label", "components": [{"type": "Text", "text": "hi"}]},
      {"name": "Box", "position": [1, 2, 3]}],)";
  EXPECT_EQ(scenario(std::string("{") + scene + R"(
      "save": {"Level2": 1, "Volume": 0.5, "CurrentMoney": {"protected": 20}},
      "steps": [
        {"at": 0.5, "move": ["Box", [0, 0, 5]]},
        {"at": 1.0, "expect": {"text": {"Label": "hi"}, "position": {"Box": [0, 0, 5]}, "timeScale": 1,
                               "saved": {"Level2": 1, "Volume": 0.5, "CurrentMoney": {"protected": 20}},
                               "field": {"Label#Text.text": "hi"}, "active": {"Box": true}}}],
      "until": 1.5})", out), 0) << out;
  // Nothing moves Box in this run, so it stays at [1, 2, 3] and misses the expected z of 4. The
  // scene expectation is met, and the result is 1 for failed expectations.
  EXPECT_EQ(scenario(std::string("{") + scene + R"(
      "steps": [{"at": 1.0, "expect": {"text": {"Label": "bye"}, "position": {"Box": [1, 2, 4]}, "scene": "Test"}}],
      "until": 1.0})", out), 1) << out;
  EXPECT_NE(out.find("text.Label: expected \"bye\", actual \"hi\""), std::string::npos) << out;
  EXPECT_NE(out.find("position.Box: expected [1,2,4]"), std::string::npos) << out;
  EXPECT_EQ(out.find("scene:"), std::string::npos) << out;  // the met one is not named
}

TEST(Scenario, UnknownKeysPathsAndFieldsAreReportedBeforeTheRun) {
  std::string out;
  // Status 2 means the scenario was refused as written, as opposed to 1, where it ran and an
  // expectation failed. The faults are spread over several steps and must be reported together.
  EXPECT_EQ(scenario(R"({"objects": [{"name": "Label", "components": [{"type": "Text"}]}],
      "bogus": 1,
      "steps": [{"at": 0.1, "tap": "Nowhere"}, {"at": 0.2, "call": "Label#Text.Explode"},
                {"at": 0.3, "expect": {"field": {"Label#Text.colour": 1}, "wobble": 2}}, {"at": 0.4, "clik": "Label"}],
      "until": 1})", out), 2);
  for (const char* s : {"bogus: unknown key", "no object at path \"Nowhere\"", "unknown operation \"Explode\" of Text",
                        "unknown field \"colour\" of Text", "expect.wobble: unknown expectation (the expectations: scene, ",
                        "steps[3].clik: unknown step (the steps: tap, call, "})
    EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
  EXPECT_EQ(out.find("scenario "), std::string::npos) << out;  // nothing ran
}

TEST(DefaultSession, PlaysLevelOneThroughToTheMenuAndThenTheStoryLevelAfterIt) {
  TempDir d;
  SessionOptions o;
  o.saveDir = d.path;
  std::ostringstream out, err;
  // The folder starts empty, so this run has to begin with no gold and only Level1 open. The
  // locked Level2 is tapped first to show it is refused.
  ASSERT_EQ(runDefaultSession(o, out, err), 0) << err.str();
  std::string t = out.str();
  ASSERT_NO_FATAL_FAILURE(expectInOrder(t, {
      "scene Menu", "gold 0, highest unlocked Level1", "tap Canvas/Grid/Level2", "LevelKilitli!",
      "tap Canvas/Grid/Level1", "scene Level1", "trigger GoldBox1 fired", "gold 0 -> 6", "log Captured", "zone captured",
      "level menu opens", "analytics Level1Completed (engine)", "analytics Level1Completed (mobile)", "gold 6 -> 7",
      "unlocked Level2", "scene Menu", "back in Menu; gold 7, highest unlocked Level2", "save at"}));
  {
    // Reopening the folder checks the disk instead of the printed text. The block ends before the
    // next session so that this store is gone when the session opens the same folder.
    Log log;
    log.setEcho(false);
    auto store = SaveStore::openFolder(d.path, log);
    EXPECT_EQ(store->prefs().getInt("Level2"), 1);
    EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 7);
  }
  std::ostringstream again, err2;
  // The same options, and so the same save, are used again: Level2 is now unlocked and the 7 gold
  // from the first run is still there, which is why the level played changes.
  ASSERT_EQ(runDefaultSession(o, again, err2), 0) << err2.str();
  t = again.str();
  ASSERT_NO_FATAL_FAILURE(expectInOrder(t, {
      "scene Level2", "first move MoveHint fired", "door GateTouch opens", "catapult Catapult shoots",
      "path: Guide reached waypoint 4 of 4", "level menu opens", "gold 14 -> 15", "unlocked Level3", "scene Menu"}));
}

TEST(DefaultSession, WithSixtyGoldBuysAndEquipsSwordTwoAndCarriesItIntoTheLevel) {
  TempDir d;
  {
    Log log;
    log.setEcho(false);
    auto store = SaveStore::openFolder(d.path, log);
    // Seeds the gold before the session starts. It goes to the protected store because that is
    // where the session's own gold is read back from below.
    store->protectedPrefs().setInt("CurrentMoney", 60);
    store->save();
  }
  SessionOptions o;
  o.saveDir = d.path;
  std::ostringstream out, err;
  ASSERT_EQ(runDefaultSession(o, out, err), 0) << err.str();
  std::string t = out.str();
  ASSERT_NO_FATAL_FAILURE(expectInOrder(t, {
      "gold 60, highest unlocked Level1", "autopilot shops: Sword 2 for 50 of 60 gold",
      "tap Canvas/Shop/Items/Kilic2", "tap Canvas/Shop/Pair1/SatinAl", "shop: bought Sword 2 for 50 gold",
      "gold 60 -> 10", "tap Canvas/Shop/Pair1/Secim", "shop: equipped Sword 2", "scene Level1",
      "carried into Level1: in hand Sword 2 (24); shield Shield 1 (29)", "autopilot mount",
      "autopilot dismount", "autopilot switch to the bow", "level menu opens", "gold 16 -> 17"}));
  Log log;
  log.setEcho(false);
  auto store = SaveStore::openFolder(d.path, log);
  EXPECT_EQ(store->prefs().getInt("Kilic2Acik"), 1);
  EXPECT_EQ(store->prefs().getInt("Kilic2"), 1);
  // 60 less 50 for the sword leaves 10, the level brings it to 16, and the last coin makes 17.
  EXPECT_EQ(store->protectedPrefs().getInt("CurrentMoney"), 17);
}

}  // namespace
