/*
 * Drives the engine's service module, which covers analytics, ads, audio, screenshots and device
 * information, and reads back what each service recorded. The fixture builds a fresh world for
 * each test, so events, plays and requests start empty. Calls go in through the interface that
 * game code uses, and the results are then read from the in-memory records, from the log or from
 * files in a temporary folder. Out-of-range input is part of most service tests: it must be
 * limited, refused or reported while the records stay usable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/reflect/Registry.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Services.h"
#include "store/TempFolder.h"
#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TempFolder;
using kalkan::test::TestWorld;

namespace {

// Adds an audio source in its start and turns its play-on-start off, as a button-click
// sound does; then plays its clip as one-shots.
class ClickSound : public Component {
 public:
  AudioClip sound;
  static void describe(Describer<ClickSound>& d) { d.field("sound", &ClickSound::sound).op("Click", &ClickSound::Click); }
  // The clip and the flag are set after addComponent has returned. Clearing the flag keeps the
  // click from sounding at load, as the horn on Loud does, whose JSON leaves the flag alone.
  void onStart() override {
    auto* src = object().addComponent<AudioSource>();
    src->clip = sound;
    src->playOnAwake = false;
  }
  void Click() {
    if (auto* src = component<AudioSource>()) src->playOnce(sound, 1.0f);
  }
};

void registerTypes(TypeRegistry& r) { r.add<ClickSound>("ClickSound"); }

// Parses without exceptions, so a malformed line becomes a discarded value and still counts as a
// line instead of ending the test.
std::vector<Json> readJsonLines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<Json> out;
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line, nullptr, false));
  return out;
}

struct ServicesTest : ::testing::Test {
  TestWorld w{registerTypes};
  Services& sv() { return w.engine->module<Services>(); }
};

TEST_F(ServicesTest, AnalyticsRecordsBothSinksAndAppendsJsonLines) {
  TempFolder dir;
  auto file = dir / "analytics.jsonl";
  {
    // The inner block closes the stream, so this line is on disk before setFile opens the same
    // file.
    std::ofstream old(file);
    old << R"({"sink":"engine","event":"EarlierRun","t":0})" << '\n';  // appended to, never truncated
  }
  ASSERT_TRUE(sv().analytics().setFile(file));
  w.run(0.5f);
  sv().analytics().engine().logEvent("Level2Completed");
  // Three frames add 0.05 s, which puts the second event at 0.5 + 0.05 = 0.55.
  w.frames(3);
  sv().analytics().mobile().logEvent("Level2Completed", Json{{"level", 2}});
  sv().analytics().mobile().logEvent("Odd", Json::array({1, 2}));  // not an object: no parameters

  const auto& ev = sv().analytics().events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(sv().analytics().count("Level2Completed"), 2u);
  EXPECT_EQ(sv().analytics().count("Level2Completed", "engine"), 1u);
  EXPECT_EQ(sv().analytics().count("Level2Completed", "mobile"), 1u);
  EXPECT_FALSE(sv().analytics().contains("Level3Completed"));
  EXPECT_NEAR(ev[0].time, 0.5, 1e-6);
  EXPECT_NEAR(ev[1].time, 0.55, 1e-6);

  auto lines = readJsonLines(file);
  // One line from the earlier run plus three events, so the file index is one ahead of the index
  // in events(). The lines are read while the sink is still open, so each must have been written
  // through by now.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["event"], "EarlierRun");
  EXPECT_EQ(lines[1]["sink"], "engine");
  EXPECT_EQ(lines[1]["event"], "Level2Completed");
  EXPECT_NEAR(lines[1]["t"].get<double>(), 0.5, 1e-6);
  EXPECT_FALSE(lines[1].contains("params"));
  EXPECT_EQ(lines[2]["sink"], "mobile");
  EXPECT_EQ(lines[2]["params"]["level"], 2);
  EXPECT_EQ(lines[3]["event"], "Odd");
  EXPECT_FALSE(lines[3].contains("params"));

  // Stopping the file keeps recording in memory.
  ASSERT_TRUE(sv().analytics().setFile({}));
  sv().analytics().engine().logEvent("After");
  EXPECT_EQ(readJsonLines(file).size(), 4u);
  EXPECT_TRUE(sv().analytics().contains("After"));
}

TEST_F(ServicesTest, AnalyticsFileThatCannotOpenIsReportedOnceAndEventsStayInMemory) {
  TempFolder dir;
  // The first path lacks its parent folder and the second is itself a folder, so neither can be
  // opened for writing.
  for (const auto& bad : {dir / "missing-folder/a.jsonl", dir.path()}) {
    SCOPED_TRACE(bad.string());
    // Cleared on each pass, so the count below is for one path alone. It stays at 1 although three
    // events follow the failed open.
    w.log().clear();
    EXPECT_FALSE(sv().analytics().setFile(bad));
    for (int i = 0; i < 3; ++i) sv().analytics().engine().logEvent("E");
    EXPECT_EQ(w.log().count("analytics:"), 1u);
    EXPECT_EQ(w.log().errorCount(), 0u);
  }
  // Three events for each of the two paths: a failed setFile neither drops earlier events nor
  // stops later ones from being recorded.
  EXPECT_EQ(sv().analytics().count("E"), 6u);
}

TEST_F(ServicesTest, AnalyticsFileIsNeverOpenedThroughASymbolicLink) {
  TempFolder dir;
  const auto target = dir / "elsewhere.txt";
  { std::ofstream(target) << "not ours\n"; }
  // The target exists and can be written, so an ordinary append through the link would succeed and
  // change it. The checks below want the target's text unchanged, the link still in place and the
  // event in memory.
  std::filesystem::create_symlink(target, dir / "analytics.jsonl");
  EXPECT_FALSE(sv().analytics().setFile(dir / "analytics.jsonl"));
  sv().analytics().engine().logEvent("Level2Completed");
  EXPECT_EQ(w.log().count("will not follow the symbolic link"), 1u);
  std::ifstream in(target);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "not ours\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "analytics.jsonl"));
  EXPECT_TRUE(sv().analytics().contains("Level2Completed"));
}

TEST_F(ServicesTest, AdsRecordRequestsInOrder) {
  HeadlessAds& ads = sv().ads();
  // Requests go through the base interface, while the records are read from the headless class
  // behind it.
  Ads& asGameSeesIt = ads;
  asGameSeesIt.showBanner();
  EXPECT_TRUE(ads.bannerShown());
  asGameSeesIt.showInterstitial();
  asGameSeesIt.hideBanner();
  asGameSeesIt.requestRewarded();
  asGameSeesIt.showInterstitial();
  std::vector<std::string> names;
  for (const auto& r : ads.requests()) names.emplace_back(adRequestName(r.request));
  EXPECT_EQ(names, (std::vector<std::string>{"banner", "interstitial", "hideBanner", "rewarded", "interstitial"}));
  // The shown state follows the last show or hide; the interstitial and rewarded requests made
  // after the hide do not bring the banner back.
  EXPECT_FALSE(ads.bannerShown());
  EXPECT_EQ(ads.count("interstitial"), 2u);
  EXPECT_EQ(ads.count(AdRequest::Rewarded), 1u);
  // An unknown name counts as zero and is no error.
  EXPECT_EQ(ads.count("popup"), 0u);
}

TEST_F(ServicesTest, AudioSourceVolumeIsClampedAndPlaysAreRecorded) {
  w.content->addClips({"horn", "wind", "click"});
  w.loadScene(R"([{"name": "Room", "children": [
      {"name": "Loud", "components": [{"type": "AudioSource", "clip": "horn", "volume": 2.5}]},
      {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "wind", "volume": -1, "playOnStart": false}]},
      {"name": "Empty", "components": [{"type": "AudioSource"}]}]},
    {"name": "Button", "components": [{"type": "ClickSound", "sound": "click"}]}])");
  auto* loud = w.comp<AudioSource>("Room/Loud");
  auto* quiet = w.comp<AudioSource>("Room/Quiet");
  EXPECT_EQ(loud->volume(), 1.0f);
  EXPECT_EQ(quiet->volume(), 0.0f);
  // Too large a number goes to 1 and a negative one to 0, but NaN and infinity both become 0. A
  // plain clamp would turn infinity into full volume and could let NaN through.
  for (auto [in, want] : {std::pair{0.3f, 0.3f}, {7.0f, 1.0f}, {-0.1f, 0.0f}, {std::nanf(""), 0.0f},
                          {std::numeric_limits<float>::infinity(), 0.0f}}) {
    quiet->setVolume(in);
    EXPECT_EQ(quiet->volume(), want) << in;
  }

  // Only the source with a clip and play-on-start played; the button's added source stayed quiet.
  AudioLog& audio = sv().audio();
  // Quiet has a clip but play-on-start off, and Empty has no clip, which leaves the horn as the
  // one play. Its volume of 2.5 is recorded as the limited 1.
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_EQ(audio.plays()[0].clip, "horn");
  EXPECT_EQ(audio.plays()[0].objectPath, "Room/Loud");
  EXPECT_EQ(audio.plays()[0].volume, 1.0f);
  EXPECT_TRUE(loud->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());

  w.frames(2);
  EXPECT_EQ(audio.plays().size(), 1u);  // plays once, not every frame
  w.comp<ClickSound>("Button")->Click();
  w.comp<ClickSound>("Button")->Click();  // one-shots overlap
  EXPECT_EQ(audio.count("click"), 2u);
  EXPECT_TRUE(audio.plays().back().oneShot);

  // Switching off the parent is enough to stop the child's source.
  w.obj("Room")->setActive(false);
  EXPECT_FALSE(loud->isPlaying());
  loud->play();  // an inactive source plays nothing
  // Still 1: the refused play is not recorded. Re-enabling the room then brings the count to 2,
  // while the wind stays at 0 because its play-on-start is off.
  EXPECT_EQ(audio.count("horn"), 1u);
  w.obj("Room")->setActive(true);  // play-on-start plays again when re-enabled
  EXPECT_EQ(audio.count("horn"), 2u);
  EXPECT_EQ(audio.count("wind"), 0u);
  loud->stop();
  EXPECT_FALSE(loud->isPlaying());

  for (auto [in, want] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}}) {
    audio.setListenerVolume(in);
    EXPECT_EQ(audio.listenerVolume(), want) << in;
  }
}

TEST_F(ServicesTest, ScreenshotNamesNeverLeaveTheFolder) {
  TempFolder dir;
  auto shots = dir / "shots";
  HeadlessScreenshots& ss = sv().screenshots();
  ss.setFolder(shots);
  struct Case {
    const char* name;
    bool ok;
  };
  // A name must be a plain file name. x..png has no separator and is still refused for its two
  // dots, and the backslash and drive-colon forms are refused whatever the platform.
  for (Case c : {Case{"ScreenShoot0.png", true}, Case{"x..png", false}, Case{"../escape.png", false},
                 Case{"sub/a.png", false}, Case{"/tmp/abs.png", false}, Case{"a\\b.png", false},
                 Case{"..", false}, Case{"", false}, Case{"C:evil.png", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sv().screenshots().capture(c.name, 2), c.ok);
  }
  // Refused names are recorded too, with accepted false, so nine cases give nine requests.
  ASSERT_EQ(ss.requests().size(), 9u);
  EXPECT_EQ(ss.requests()[0].fileName, "ScreenShoot0.png");
  EXPECT_EQ(ss.requests()[0].sizeFactor, 2);
  EXPECT_FALSE(ss.requests()[2].accepted);
  // shots lies directly inside dir, so this is where ../escape.png would have landed.
  EXPECT_FALSE(std::filesystem::exists(dir / "escape.png"));

  std::vector<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(shots)) written.push_back(e.path().filename().string());
  EXPECT_EQ(written, (std::vector<std::string>{"ScreenShoot0.png"}));
  // A PNG file starts with one non-text byte, then the letters PNG, hence the substring from index
  // 1.
  EXPECT_EQ(kalkan::test::readBytes(shots / "ScreenShoot0.png").substr(1, 3), "PNG");

  // A size factor of 0 is raised to 1.
  ss.capture("ScreenShoot1.png", 0);
  EXPECT_EQ(ss.requests().back().sizeFactor, 1);
}

TEST(SystemInfoTest, LanguageCodesParseToTheEngineValues) {
  struct Case {
    const char* text;
    std::optional<SystemLanguage> want;
  };
  // Unknown and nullopt differ: ur is a recognised code that maps to Unknown, while xx is not
  // recognised at all. Case is ignored and a region after - or _ is dropped, so tr-TR reads as
  // Turkish, yet zh-Hant still selects the traditional script.
  const Case cases[] = {
      {"tr", SystemLanguage::Turkish},     {"en", SystemLanguage::English},   {"ar", SystemLanguage::Arabic},
      {"ru", SystemLanguage::Russian},     {"es", SystemLanguage::Spanish},   {"ur", SystemLanguage::Unknown},
      {"Turkish", SystemLanguage::Turkish}, {"ENGLISH", SystemLanguage::English}, {"urdu", SystemLanguage::Unknown},
      {"ur-PK", SystemLanguage::Unknown},
      {"Unknown", SystemLanguage::Unknown}, {"de", SystemLanguage::German},   {"tr-TR", SystemLanguage::Turkish},
      {"en_US", SystemLanguage::English},  {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"xx", std::nullopt},                {"", std::nullopt},                {"english!", std::nullopt},
      {"-", std::nullopt},                 {"fa-IR", SystemLanguage::Other},  {"Other", SystemLanguage::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSystemLanguage(c.text), c.want) << '"' << c.text << '"';
  // The values the language settings compare against.
  EXPECT_EQ(int(SystemLanguage::Arabic), 1);
  EXPECT_EQ(int(SystemLanguage::English), 10);
  EXPECT_EQ(int(SystemLanguage::Russian), 30);
  EXPECT_EQ(int(SystemLanguage::Spanish), 34);
  EXPECT_EQ(int(SystemLanguage::Turkish), 37);
  EXPECT_EQ(int(SystemLanguage::Unknown), 42);
  // Runs one past Unknown (42). Two values sharing a name would fail here, since the name could
  // parse back to just one of them.
  for (int i = 0; i <= 43; ++i) {
    auto l = static_cast<SystemLanguage>(i);
    EXPECT_EQ(parseSystemLanguage(languageName(l)), l) << i;  // names round-trip
  }
}

TEST_F(ServicesTest, DeviceDefaultsAndSetters) {
  SystemInfo& s = sv().system();
  EXPECT_EQ(s.language(), SystemLanguage::English);
  EXPECT_EQ(s.memoryMb(), 4000);
  EXPECT_TRUE(s.online());
  s.setOnline(false);
  EXPECT_EQ(s.reachability(), NetworkReachability::NotReachable);
  s.setReachability(NetworkReachability::ViaCarrier);
  // Online is derived from reachability, so setting a carrier connection undoes the earlier
  // setOnline(false).
  EXPECT_TRUE(s.online());
  s.setMemoryMb(-5);
  EXPECT_EQ(s.memoryMb(), 0);
  // 99 lies outside the enum and is stored as Unknown.
  s.setLanguage(static_cast<SystemLanguage>(99));
  EXPECT_EQ(s.language(), SystemLanguage::Unknown);
}

}  // namespace
