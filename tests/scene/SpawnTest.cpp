/*
 * Checks that a template copy spawned under a moved and turned parent already stands at the
 * requested world point when its creation hook runs, and that a rotation set in that hook is kept.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace kalkan;
using kalkan::test::TestWorld;

namespace {

class Placer : public Component {
 public:
  Vec3 seen;
  void onCreate() override {
    seen = object().position();
    object().setEulerAngles({0, 90, 0});
  }
};

TEST(Spawn, ACopyUnderAParentStandsAtTheWorldPointBeforeItsHooksAndKeepsWhatTheyDo) {
  TestWorld w([](TypeRegistry& r) { r.add<Placer>("Placer"); });
  Template t = w.addTemplate("Thing", R"({"name": "Thing", "components": [{"type": "Placer"}]})");
  w.loadScene(R"([{"name": "Holder", "position": [10, 0, 0], "rotation": [0, 45, 0]}])");
  // The point is in world space: read as local to Holder at x = 10, it could not give x = 1.
  SceneObject* o = w.engine->spawn(t, {1, 2, 3}, Quat{}, w.obj("Holder"));
  ASSERT_TRUE(o);
  Vec3 seen = o->component<Placer>()->seen;
  EXPECT_NEAR(seen.x, 1, 1e-4);
  EXPECT_NEAR(seen.z, 3, 1e-4);
  EXPECT_NEAR(o->eulerAngles().y, 90, 1e-3);  // the hook's turn stays
  EXPECT_NEAR(o->position().x, 1, 1e-4);
}

}  // namespace
