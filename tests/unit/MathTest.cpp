// Euler and quaternion conversions must round-trip: rotations are saved and tweened as Euler angles.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace Ostrel::Engine;

TEST(Math, EulerRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {300, 200, 100}};
  for (Vec3 e : cases) {
    Quat q = Quat::Euler(e);
    Quat back = Quat::Euler(q.ToEuler());
    Vec3 p{0.3f, -0.7f, 1.1f};
    Vec3 a = q * p, b = back * p;
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
}

TEST(Math, PitchTiltsForwardDown) {
  // A camera pitched 60 degrees about x looks down towards +z.
  Vec3 f = Quat::Euler({60, 0, 0}) * Vec3{0, 0, 1};
  EXPECT_LT(f.y, 0);
  EXPECT_GT(f.z, 0);
  EXPECT_NEAR(Quat::Euler({60, 0, 0}).ToEuler().x, 60, 1e-3f);
}
