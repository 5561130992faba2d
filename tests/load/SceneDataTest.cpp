/*
 * Parses one scene text holding several bad values and checks that no spec comes back and that the
 * report names the fields at fault.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

TEST(SceneData, OutOfRangeNumbersEmptyRequiredListsAndStrayKeysAreRefused) {
  TestWorld w{TestWorld::GameContent{}};
  LoadReport r;
  // 1e39 and 1e300 are valid JSON numbers but exceed the largest float, about 3.4e38.
  auto spec = w.parse(R"([{"name": "N", "position": [1e39, 0, 0], "components": [{"type": "NavAgent", "speed": 1e300}]},
                           {"name": "Z", "components": [{"type": "CaptureSystem", "captureSlider": null, "enemyType": [], "spawnPoints": [""]}]}])",
                      r);
  EXPECT_FALSE(spec);
  // Faults from both objects stand in one report, so parsing goes on after the first one.
  std::string all = r.str();
  EXPECT_NE(all.find("field \"position\""), std::string::npos) << all;
  EXPECT_NE(all.find("field \"speed\": number out of range"), std::string::npos) << all;
  EXPECT_NE(all.find("field \"enemyType\": required setting is empty"), std::string::npos) << all;
  EXPECT_NE(all.find("field \"spawnPoints\""), std::string::npos) << all;
}

}  // namespace
