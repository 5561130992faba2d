/*
 * Checks that the maths helpers answer degenerate input with a fixed finite value, that Euler
 * angles survive a trip through a quaternion, and that seeded random ranges repeat and keep their
 * bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

using namespace kalkan;

TEST(Math, DivisionAndNormalisationNeverGiveNaN) {
  EXPECT_EQ(safeDiv(5.0f, 0.0f), 0.0f);
  EXPECT_EQ(safeDiv(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(clamp01(std::nanf("")), 0.0f);
  EXPECT_EQ(Vec3{}.normalized(), Vec3{});
  Quat q = Quat::lookRotation(Vec3{});
  EXPECT_TRUE(std::isfinite(q.w) && q.w == 1.0f);
  std::vector<int> empty;
  EXPECT_EQ(at(empty, 0), nullptr);
  EXPECT_EQ(at(empty, -1), nullptr);
}

TEST(Math, EulerRoundTripAndShortestAngle) {
  struct Case { Vec3 e; };
  for (Vec3 e : {Vec3{0, 90, 0}, Vec3{30, 45, 10}, Vec3{0, 270, 0}, Vec3{350, 10, 0}}) {
    Vec3 back = Quat::euler(e).eulerAngles();
    // Compared as rotations, not as angles: a triple may come back in another form, such as 270 as
    // -90, and still be the same turn.
    EXPECT_LT(angleBetween(Quat::euler(back), Quat::euler(e)), 0.01f) << e.x << "," << e.y << "," << e.z;
  }
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(deltaAngle(-170, 170), -20);
  // Yaw 90 turns forward (z) to right (x).
  Vec3 f = Quat::euler(0, 90, 0) * Vec3::forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  Quat look = Quat::lookRotation({1, 0, 0});
  EXPECT_NEAR(look.eulerAngles().y, 90, 1e-3);
}

TEST(Random, SeededRangesStayInBounds) {
  Random a(7), b(7);
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < 10000; ++i) {
    int x = a.range(0, 3);
    EXPECT_EQ(x, b.range(0, 3));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 3);
    sawLo |= x == 0;
    sawHi |= x == 2;
    float f = a.range(1.0f, 2.0f);
    // Drawn and dropped to keep b in step with a, or the next integer comparison would read
    // different places in the sequence.
    b.range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
  }
  EXPECT_TRUE(sawLo && sawHi);
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(5, 2), 5);
}
