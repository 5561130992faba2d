#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/WindowModule.h"
#include "platform/picture/Pixels.h"
#include "support/Shell.h"
#include "support/TempDir.h"

using namespace kalkan;
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The real command with its module beside it, as the build leaves them.
TEST(WindowModule, TheCommandLinksNoWindowLibraryAndDrawsThroughTheModule) {
  // What the dynamic loader maps for the command before main() runs.
  const test::Ran linked = test::shell("LD_TRACE_LOADED_OBJECTS=1 " + quoted(KALKAN_BINARY));
  ASSERT_NE(linked.output.find("libsqlite3"), std::string::npos) << linked.output;
  for (const char* lib : {"libSDL2", "libimgui", "libpng", "libfontconfig", "libfribidi", "libharfbuzz", "libfreetype"})
    EXPECT_EQ(linked.output.find(lib), std::string::npos) << lib << " is linked:\n" << linked.output;

  test::TempDir dir;
  const test::Ran r = test::shell(quoted(KALKAN_BINARY) + " play --scene Menu --for 0.5 --screenshot-every 1 --screenshot-dir " +
                                  quoted(dir.path / "shots") + " --save-dir " + quoted(dir.path / "save"));
  ASSERT_EQ(r.status, 0) << r.output;
  Pixels shot;
  std::string why;
  ASSERT_TRUE(readPng(dir.path / "shots/Menu_0001.png", shot, why)) << why << "\n" << r.output;
  EXPECT_GT(shot.width(), 100);
  // A drawn menu, not a blank or a placeholder.
  const std::uint32_t* px = shot.data();
  const std::size_t n = static_cast<std::size_t>(shot.width()) * shot.height();
  EXPECT_GT(std::count_if(px, px + n, [&](std::uint32_t p) { return p != px[0]; }), static_cast<long>(n / 20));
}

// A copy of the command alone in a folder: the headless game needs nothing more, and
// whatever would draw stops at once with one line and status 2.
TEST(WindowModule, WithoutItHeadlessRunsPlayAndWhatDrawsSaysSoInOneLine) {
  const fs::path bin(KALKAN_BINARY);
  // Beside the build's binary, so that a hard link can stand in for a copy.
  const fs::path alone = bin.parent_path() / ("without-window-" + std::to_string(::getpid()));
  fs::remove_all(alone);
  fs::create_directories(alone);
  std::error_code ec;
  fs::create_hard_link(bin, alone / "kalkan", ec);
  if (ec) fs::copy_file(bin, alone / "kalkan");
  ASSERT_FALSE(fs::exists(alone / kWindowModuleFile));
  test::TempDir dir;
  dir.write("picture.json",
            R"({"name": "one picture", "scene": "Menu", "steps": [{"at": 0.5, "screenshot": "m.png"}], "until": 0.5})");
  const std::string kalkan = quoted(alone / "kalkan") + " ";
  const std::string save = " --save-dir " + quoted(dir.path / "save");

  const test::Ran headless = test::shell(kalkan + "play --scene Menu --for 1" + save);
  EXPECT_EQ(headless.status, 0) << headless.output;
  EXPECT_EQ(headless.output.find("window module"), std::string::npos) << headless.output;

  for (const std::string& args : {"play --scene Menu --for 1 --screenshot-every 1 --screenshot-dir " + quoted(dir.path) + save,
                                  "--window" + save, "play --scene Menu --window" + save,
                                  "run " + quoted(dir.path / "picture.json") + " --screenshot-dir " + quoted(dir.path)}) {
    SCOPED_TRACE(args);
    const test::Ran r = test::shell(kalkan + args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("window module"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find((alone / kWindowModuleFile).string()), std::string::npos) << r.output;
  }
  EXPECT_FALSE(fs::exists(dir.path / "m.png"));
  fs::remove_all(alone);
}

}  // namespace
