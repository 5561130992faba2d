#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/scenario/Scenario.h"
#include "platform/picture/Pixels.h"
#include "store/TempFolder.h"

using namespace kalkan;

namespace {

// The share of a picture's pixels that may differ (by more than a little in any channel)
// from the one committed: a frame drawn again on another machine's fonts moves a few
// letters' edges, a change to what the game shows moves far more.
constexpr double kTolerance = 0.005;
constexpr int kChannelSlack = 24;

double differing(const Pixels& a, const Pixels& b) {
  std::size_t n = 0, all = static_cast<std::size_t>(a.width()) * a.height();
  for (std::size_t i = 0; i < all; ++i) {
    std::uint32_t p = a.data()[i], q = b.data()[i];
    for (int s = 0; s < 24; s += 8)
      if (std::abs(static_cast<int>(p >> s & 0xff) - static_cast<int>(q >> s & 0xff)) > kChannelSlack) {
        ++n;
        break;
      }
  }
  return static_cast<double>(n) / static_cast<double>(all);
}

// Every picture in docs/ is what scripts/pictures.sh draws from its scenario now: a
// change to the screens means drawing them again (scripts/pictures.sh) and committing.
TEST(DocsPictures, AreWhatTheirScenariosDrawNow) {
  const std::filesystem::path docs = std::filesystem::path(KALKAN_SOURCE_DIR) / "docs";
  kalkan::test::TempFolder dir;
  int pictures = 0;
  for (const auto& f : std::filesystem::directory_iterator(docs / "pictures")) {
    if (f.path().extension() != ".json") continue;
    std::ifstream in(f.path());
    Json j = Json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << f.path();
    SessionOptions o;
    o.screenshotDir = dir.path();
    o.quiet = true;
    std::ostringstream out, err;
    ASSERT_EQ(runScenario(j, f.path().filename().string(), o, out, err), 0) << out.str() << err.str();
    for (const auto& step : j["steps"]) {
      if (!step.contains("screenshot")) continue;
      const std::string name = step["screenshot"].get<std::string>();
      ++pictures;
      Pixels now, committed;
      std::string why;
      ASSERT_TRUE(readPng(dir.path() / name, now, why)) << why;
      ASSERT_TRUE(readPng(docs / name, committed, why)) << why << " (run scripts/pictures.sh)";
      ASSERT_EQ(now.width(), committed.width()) << name;
      ASSERT_EQ(now.height(), committed.height()) << name;
      const double d = differing(now, committed);
      EXPECT_LE(d, kTolerance) << "docs/" << name << ": " << d * 100
                               << " % of its pixels differ from what scripts/pictures.sh draws now; run it";
    }
  }
  EXPECT_GE(pictures, 6);
}

// The comparison itself: a picture is its own match, and one with a block painted over
// it is not.
TEST(DocsPictures, TellAChangedPictureFromTheSame) {
  Pixels a(200, 100), b(200, 100);
  a.clear({0.2f, 0.5f, 0.3f, 1});
  b.clear({0.2f, 0.5f, 0.3f, 1});
  EXPECT_EQ(differing(a, b), 0.0);
  b.fillRect(0, 0, 20, 10, {1, 1, 1, 1});
  EXPECT_NEAR(differing(a, b), 0.01, 1e-9);
  kalkan::test::TempFolder dir;
  std::string why;
  ASSERT_TRUE(writePng(dir.path() / "b.png", b, why)) << why;
  Pixels back;
  ASSERT_TRUE(readPng(dir.path() / "b.png", back, why)) << why;
  EXPECT_EQ(differing(b, back), 0.0);
  EXPECT_FALSE(readPng(dir.path() / "none.png", back, why));
}

}  // namespace
