#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_map>
#include <sstream>

#include "app/scenario/Fingerprint.h"
#include "app/scenario/Scenario.h"
#include "support/TestWorld.h"

using namespace kalkan;
namespace fs = std::filesystem;

namespace {

fs::path recordings() { return fs::path(KALKAN_SOURCE_DIR) / "tests" / "recordings"; }

Json readJson(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

// Leaves the heap in another shape: blocks of many sizes, about half of them freed again
// in a shuffled order, so what is allocated next lands at addresses in another order.
struct ScrambledHeap {
  explicit ScrambledHeap(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<void*> all;
    for (int i = 0; i < 20000; ++i) all.push_back(std::malloc(16 + rng() % 1024));
    std::shuffle(all.begin(), all.end(), rng);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i % 2) std::free(all[i]);
      else kept.push_back(all[i]);
    }
  }
  ~ScrambledHeap() {
    for (void* p : kept) std::free(p);
  }
  std::vector<void*> kept;
};

// The fingerprint lines of a replay's timeline.
std::vector<std::string> fingerprints(const std::string& timeline) {
  std::vector<std::string> out;
  std::istringstream in(timeline);
  for (std::string line; std::getline(in, line);)
    if (line.find("] fingerprint ") != std::string::npos) out.push_back(line);
  return out;
}

}  // namespace

// Every recording here replays with its fingerprints and end expectations met: the ones
// played from the command line, the one played in a window, and the one recorded by the
// sanitizer build (another allocator, another memory layout).
TEST(Recordings, EveryRecordingReplays) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(recordings())) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::ostringstream out, err;
    EXPECT_EQ(runScenarioFile(entry.path(), SessionOptions{}, out, err), 0)
        << entry.path() << "\n"
        << out.str() << err.str()
        << "(after a deliberate change to the game, remake the recordings with scripts/recordings.sh)";
    // A recording pins its outcome at the end and proves its way there on the way.
    const Json j = readJson(entry.path());
    EXPECT_TRUE(j["steps"].back().contains("expect")) << entry.path();
    int prints = 0;
    for (const auto& s : j["steps"]) prints += s.contains("fingerprint");
    EXPECT_GE(prints, 2) << entry.path();
  }
  EXPECT_GE(files, 4);
}

// A recording that cannot be written is refused before anything is played.
TEST(Recordings, AnUnwritableRecordingStopsTheRunBeforeItStarts) {
  SessionOptions o;
  o.recordFile = fs::temp_directory_path() / "kalkan-no-such-folder" / "x.json";
  std::ostringstream out, err;
  EXPECT_EQ(runScenarioFile(recordings() / "tournament.json", o, out, err), 2);
  EXPECT_NE(out.str().find("recording: cannot write " + o.recordFile.string()), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("] scene Tournament"), std::string::npos) << out.str();
}

// A field changed in the scene a recording was played on: the replay stops at the first
// fingerprint, naming the object and the field, with status 1.
TEST(Recordings, AChangedFieldStopsTheReplayAtTheFirstFingerprintNamingIt) {
  const fs::path dir = fs::temp_directory_path() / ("kalkan-changed-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(defaultContentDir(), dir, fs::copy_options::recursive);
  const fs::path scene = dir / "scenes" / "Tournament.json";
  Json j = readJson(scene);
  bool changed = false;
  for (auto& o : j["objects"])
    if (o["name"] == "Zone")
      for (auto& c : o["components"])
        if (c["type"] == "CaptureSystem") {
          c["spawnTime"] = c["spawnTime"].get<int>() + 1;
          changed = true;
        }
  ASSERT_TRUE(changed);
  std::ofstream(scene) << j.dump(1);

  const Json rec = readJson(recordings() / "tournament.json");
  std::size_t first = 0;
  while (!rec["steps"][first].contains("fingerprint")) ++first;
  SessionOptions o;
  o.contentDir = dir;
  std::ostringstream out, err;
  EXPECT_EQ(runScenarioFile(recordings() / "tournament.json", o, out, err), 1) << out.str() << err.str();
  const std::string t = out.str();
  EXPECT_NE(t.find("step " + std::to_string(first) + " (at " + rec["steps"][first]["at"].dump() + " s): fingerprint"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("first difference: object Zone, field CaptureSystem.spawnTime"), std::string::npos) << t;
  EXPECT_EQ(t.find("scenario passed"), std::string::npos);
  // Nothing after the first difference is checked: one failure only.
  EXPECT_NE(t.find(": 1 expectation(s) failed"), std::string::npos) << t;
  fs::remove_all(dir);
}

// The same replay in two memory layouts gives the same fingerprint at every second.
TEST(Recordings, AReplayIsTheSameInAnotherMemoryLayout) {
  std::vector<std::string> runs[2];
  for (unsigned layout = 0; layout < 2; ++layout) {
    ScrambledHeap heap(layout + 1);
    SessionOptions o;
    o.fingerprintEvery = 1.0;
    std::ostringstream out, err;
    ASSERT_EQ(runScenarioFile(recordings() / "tournament.json", o, out, err), 0) << out.str() << err.str();
    runs[layout] = fingerprints(out.str());
  }
  ASSERT_GE(runs[0].size(), 60u);
  EXPECT_EQ(runs[0], runs[1]);
}

namespace {

// A component that keeps what it saw in the order a hash table of heap pointers gives:
// the state a layout-dependent walk leaves behind. (Objects themselves come from a pool
// laid out in creation order; their life tokens come from the heap.)
class AddressOrder : public Component {
 public:
  std::string order;
  void onStart() override {
    std::unordered_map<const LifeToken*, const SceneObject*> byAddress;
    for (const auto& o : engine().objects()) byAddress.emplace(o->lifeToken().get(), o.get());
    for (const auto& [token, o] : byAddress) order += o->name() + " ";
  }
  static void describe(Describer<AddressOrder>& d) { d.state("order", &AddressOrder::order); }
};

std::string sceneOfMany(bool probe) {
  std::string objs;
  for (int i = 0; i < 40; ++i) objs += R"({"name": "O)" + std::to_string(i) + R"(", "position": [1, 2, 3]},)";
  return "[" + objs + R"({"name": "Probe", "components": [)" + (probe ? R"({"type": "AddressOrder"})" : "") + "]}]";
}

StateFingerprint fingerprintIn(unsigned layout, bool probe, std::string* difference = nullptr,
                               const std::vector<std::string>* then = nullptr) {
  ScrambledHeap heap(layout);
  test::TestWorld w([](TypeRegistry& r) { r.add<AddressOrder>("AddressOrder"); });
  w.loadScene(sceneOfMany(probe));
  w.engine->step();
  if (difference && then) *difference = firstDifference(*w.engine, *then);
  return takeFingerprint(*w.engine);
}

std::vector<std::string> digestsOf(const StateFingerprint& f) {
  std::vector<std::string> out;
  for (const auto& o : f.objects) out.push_back(o.digest);
  return out;
}

}  // namespace

// What the layout test stands on: state left by a walk in address order differs between
// two layouts, and the fingerprint names where; without it the two agree.
TEST(Recordings, TheFingerprintCatchesStateInAddressOrder) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator keeps freed blocks in quarantine instead of handing them
  // out again, so the two scrambled heaps lay the probe out in the same address order.
  GTEST_SKIP() << "needs the plain allocator's reuse of freed blocks";
#endif
  EXPECT_EQ(fingerprintIn(1, false).hex(), fingerprintIn(2, false).hex());
  const StateFingerprint a = fingerprintIn(1, true);
  const std::vector<std::string> then = digestsOf(a);
  std::string where;
  const StateFingerprint b = fingerprintIn(2, true, &where, &then);
  EXPECT_NE(a.hex(), b.hex());
  EXPECT_EQ(where, "object Probe, field AddressOrder.order");
}

// Every scenario file, recorded while `kalkan run` plays it, gives a recording that
// replays: taps, calls, statics set, objects moved, keys, the network, the autopilot and
// a kill all come back.
TEST(Recordings, EveryScenarioFileRecordedWhileItRunsReplays) {
  const fs::path dir = fs::path(KALKAN_SOURCE_DIR) / "tests" / "scenarios";
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    const fs::path record = fs::temp_directory_path() / ("kalkan-rec-" + std::to_string(::getpid()) + ".json");
    SessionOptions o;
    o.recordFile = record;
    std::ostringstream out, err;
    ASSERT_EQ(runScenarioFile(entry.path(), o, out, err), 0) << entry.path() << out.str() << err.str();
    std::ostringstream rout, rerr;
    EXPECT_EQ(runScenarioFile(record, SessionOptions{}, rout, rerr), 0) << entry.path() << "\n"
                                                                        << rout.str() << rerr.str();
    // The autopilot is there by its switch, not by a joystick change a frame.
    const Json j = readJson(record);
    int sticks = 0;
    for (const auto& s : j["steps"]) sticks += s.contains("joystick");
    EXPECT_LT(sticks, 10) << entry.path();
    fs::remove(record);
  }
}

// A save holding a key the game never reads (written with `save set --any-key`) still gives
// a recording that replays: the recording lists the key as named on purpose.
TEST(Recordings, AKeyTheGameNeverReadsInTheSaveIsListedAndReplays) {
  const fs::path record = fs::temp_directory_path() / ("kalkan-rec-keys-" + std::to_string(::getpid()) + ".json");
  SessionOptions o;
  o.recordFile = record;
  std::ostringstream out, err;
  ASSERT_EQ(runScenario(Json::parse(R"({"objects": [], "until": 1, "unreadKeys": ["Stray"], "save": {"Stray": 3}})"),
                        "keys.json", o, out, err),
            0)
      << out.str() << err.str();
  const Json j = readJson(record);
  EXPECT_EQ(j["unreadKeys"], Json::array({"Stray"})) << j.dump();
  EXPECT_EQ(j["save"]["Stray"], 3) << j.dump();
  std::ostringstream rout, rerr;
  EXPECT_EQ(runScenarioFile(record, SessionOptions{}, rout, rerr), 0) << rout.str() << rerr.str();
  fs::remove(record);
}

// The forms a recording adds are checked before the run like the others: each problem
// names the file and the key.
TEST(Recordings, BadRecordedStepsAreNamedBeforeTheRun) {
  test::TestWorld w{test::TestWorld::GameContent{}};
  const std::pair<const char*, const char*> cases[] = {
      {R"({"at": 1, "touch": ["began", 0, 5]})", "steps[0].touch: expected [\"began\""},
      {R"({"at": 1, "touch": ["lifted", 0]})", "steps[0].touch: expected"},
      {R"({"at": 1, "keyDown": ""})", "steps[0].keyDown: expected a key name"},
      {R"({"at": 1, "pointerDown": 3})", "steps[0].pointerDown: expected an object path"},
      {R"({"at": 1, "pointerDown": "Nowhere/At/All"})", "steps[0].pointerDown: no object at path"},
      {R"({"at": 1, "drag": [1]})", "steps[0].drag: expected [dx, dy]"},
      {R"({"at": 1, "screen": [0, 10]})", "steps[0].screen: expected [width, height]"},
      {R"({"at": 1, "tap": "Canvas/Grid/Level1", "point": [1, "x"]})", "steps[0].point: expected [x, y]"},
      {R"({"at": 1, "call": "Canvas#Nope.X", "point": [1, 2]})", "\"point\" belongs to a \"tap\""},
      {R"({"at": 1, "fingerprint": {"hash": "00", "objects": 1, "changed": ""}})", "steps[0].fingerprint: expected"},
      {R"({"at": 1, "fingerprint": {"hash": "0123456789abcdef", "objects": 2, "changed": "0~B"}})",
       "steps[0].fingerprint: expected"},
  };
  for (const auto& [step, want] : cases) {
    Json j = Json::parse(R"({"scene": "Menu", "until": 2, "steps": [)" + std::string(step) + "]}");
    std::vector<std::string> errors;
    EXPECT_FALSE(checkScenario(j, "rec.json", *w.content, errors)) << step;
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find(want), std::string::npos) << step << "\n" << all;
    EXPECT_NE(all.find("rec.json: "), std::string::npos) << all;
  }
  std::vector<std::string> errors;
  EXPECT_FALSE(checkScenario(Json::parse(R"({"scene": "Menu", "until": 2, "autopilot": 1})"), "rec.json", *w.content,
                             errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("rec.json: autopilot: expected true or false"), std::string::npos) << errors[0];
}
