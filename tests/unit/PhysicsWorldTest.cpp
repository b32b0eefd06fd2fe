// Physics world behaviour the playfield relies on: resting, triggers, ray casts, fast items, drags, replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

using namespace Ostrel::Engine;

namespace {

// Layers as a playfield might name them; the physics world only compares their bits.
constexpr int LayerItems = 8;
constexpr int LayerTrays = 9;
constexpr int LayerFloor = 10;
constexpr int LayerWalls = 11;

// Fifty steps make one simulated second, so a count of 250 steps below means 5 s.
constexpr float Dt = 0.02f;

// Sizes are halves: {0.25, 0.25, 0.25} is a cube 0.5 wide. The center shifts the shape away from
// the body's origin without moving the origin itself.
ShapeDesc Box(Vec3 half, Vec3 center = {}) {
  ShapeDesc s;
  s.kind = ShapeKind::Box;
  s.halfExtents = half;
  s.center = center;
  return s;
}

ShapeDesc Sphere(float radius) {
  ShapeDesc s;
  s.kind = ShapeKind::Sphere;
  s.radius = radius;
  return s;
}

// A lumpy convex item: points on an ellipsoid with the given half sizes, from a small fixed sequence.
ShapeDesc Hull(Vec3 half, uint32_t seed, int count = 40) {
  // Multiplying the seed spreads neighbouring values far apart, so items numbered 4 and 8 get
  // unrelated point sets. The arithmetic is unsigned and wraps by definition, which gives the same
  // points on each run.
  ShapeDesc s;
  s.kind = ShapeKind::ConvexHull;
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the division loses nothing and the result lies in -1
    // up to, but not including, 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  };
  for (int i = 0; i < count; ++i) {
    // Braces evaluate the three calls from left to right. With a parenthesised constructor call
    // the order would be up to the compiler, and the same seed could give different hulls.
    Vec3 d = Vec3{next(), next(), next()}.Normalized();
    // A direction of zero would put a point at the centre instead of on the surface, so straight
    // up stands in for it.
    if (d == Vec3{}) d = {0, 1, 0};
    s.points.push_back(d.Scale(half));
  }
  return s;
}

// Bits 0, 1 and 2 of the index choose the sign of x, y and z: i = 5 gives (+, -, +). The outline
// equals that of a Box with the same half size, but the world has to handle it as a hull.
ShapeDesc CubeHull(float half) {
  ShapeDesc s;
  s.kind = ShapeKind::ConvexHull;
  for (int i = 0; i < 8; ++i)
    s.points.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
  return s;
}

// A mass of zero makes the body static unless the caller changes the description further. The user
// value is what ray hits and trigger reports hand back.
BodyDesc Solid(ShapeDesc shape, Vec3 position, float mass, uint64_t user, int layer = LayerDefault) {
  BodyDesc d;
  d.shapes.push_back(std::move(shape));
  d.position = position;
  d.mass = mass;
  d.user = user;
  d.layer = layer;
  return d;
}

// Sits on the tray layer, so a body can shut triggers out through its own mask.
BodyDesc Trigger(Vec3 half, Vec3 position, uint64_t user) {
  BodyDesc d = Solid(Box(half), position, 0, user, LayerTrays);
  d.isTrigger = true;
  return d;
}

// Floor top at y = 0, four walls and a lid around a 10 x 18 field centred on the origin. Scenery built from
// scene colliders arrives as massless kinematic bodies, hand-made scenery as plain static ones.
void AddPlayfield(PhysicsWorld& world, bool kinematicScenery = false) {
  // Positions are centres, so the inner faces lie half a thickness closer: the side walls at x =
  // 5.15 - 0.15 = 5, the end walls at z = 9 and the underside of the lid at y = 7.
  auto add = [&](Vec3 half, Vec3 position, uint64_t user, int layer) {
    BodyDesc d = Solid(Box(half), position, 0, user, layer);
    d.isKinematic = kinematicScenery;
    world.CreateBody(d);
  };
  add({6, 0.5f, 10}, {0, -0.5f, 0}, 1, LayerFloor);
  add({0.15f, 2, 10}, {-5.15f, 2, 0}, 2, LayerWalls);
  add({0.15f, 2, 10}, {5.15f, 2, 0}, 3, LayerWalls);
  add({6, 2, 0.15f}, {0, 2, -9.15f}, 4, LayerWalls);
  add({6, 2, 0.15f}, {0, 2, 9.15f}, 5, LayerWalls);
  add({6, 0.15f, 10}, {0, 7.15f, 0}, 6, LayerWalls);
}

// The game's item mix: hulls, boxes, spheres and two-part compounds, 0.3 to 1.3 units across.
BodyDesc Item(int i) {
  // The remainder runs from 0 to 10, so the size goes from 0.15 to 0.65. Item 1 has 37 % 11 = 4
  // and gets 0.35.
  float size = 0.15f + 0.5f * static_cast<float>((i * 37) % 11) / 10.0f;
  // Nine items to a row, with starting heights cycling through 3 to 6. Item 109 is in row 12 at z
  // = -7.8 + 15.6 = 7.8, still inside the end wall at 9; many more items would start in or beyond
  // it.
  Vec3 position{-4.0f + static_cast<float>(i % 9), 3.0f + static_cast<float>(i % 4),
                -7.8f + 1.3f * static_cast<float>(i / 9)};
  ShapeDesc shape;
  switch (i % 4) {
    case 0:
      shape = Hull({size, size * 0.7f, size * 0.9f}, i);
      break;
    case 1:
      shape = Box({size, size * 0.5f, size * 0.8f});
      break;
    case 2:
      shape = Sphere(size * 0.8f);
      break;
    default:
      shape = Hull({size * 0.5f, size, size * 0.5f}, i, 12);
      break;
  }
  BodyDesc d = Solid(shape, position, 1, 100 + i, LayerItems);
  // Items 3, 10, 17 and so on get a second box set off along z, which makes the body lopsided
  // about its origin.
  if (i % 7 == 3) d.shapes.push_back(Box({size * 0.3f, size * 0.3f, size * 0.6f}, {0, 0, size}));
  d.rotation = Quat::Euler({static_cast<float>(i * 53 % 360), static_cast<float>(i * 97 % 360), 0});
  return d;
}

Vec3 Position(const PhysicsWorld& world, BodyId id) {
  Vec3 p;
  Quat q;
  world.GetTransform(id, p, q);
  return p;
}

void StepFor(PhysicsWorld& world, int steps) {
  for (int i = 0; i < steps; ++i) world.Step(Dt);
}

}  // namespace

TEST(PhysicsWorld, DroppedItemsComeToRestOnTheFloor) {
  struct Case {
    const char* name;
    ShapeDesc shape;
    float restHeight;
  };
  // The expected height is the distance from the origin down to the lowest point of the shape. A
  // box of half height 0.25 rests at 0.25, but with its center raised by 0.25 its origin ends on
  // the floor at 0.
  const Case cases[] = {
      {"box", Box({0.25f, 0.25f, 0.25f}), 0.25f},
      {"sphere", Sphere(0.2f), 0.2f},
      {"cube hull", CubeHull(0.3f), 0.3f},
      {"flat box", Box({0.6f, 0.1f, 0.4f}), 0.1f},
      // Positions are the objects' origins, wherever their shapes sit around them.
      {"box above its origin", Box({0.25f, 0.25f, 0.25f}, {0, 0.25f, 0}), 0.0f},
      {"hull above its origin",
       [] {
         ShapeDesc s = CubeHull(0.3f);
         // Lifts the lowest corners from -0.3 to 0, so this hull too rests with its origin at
         // floor level.
         for (Vec3& p : s.points) p.y += 0.3f;
         return s;
       }(),
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    AddPlayfield(world);
    BodyId item = world.CreateBody(Solid(c.shape, {0.5f, 6, 0.5f}, 1, 7, LayerItems));
    StepFor(world, 250);
    Vec3 p = Position(world, item);
    EXPECT_NEAR(p.y, c.restHeight, 0.02f);
    EXPECT_NEAR(p.x, 0.5f, 0.3f);
    EXPECT_LT(world.GetVelocity(item).Length(), 0.05f);
    EXPECT_TRUE(world.IsSleeping(item));
  }
}

class PhysicsPileTest : public ::testing::TestWithParam<bool> {};

// Runs once with static and once with massless kinematic scenery, because a pile has to fall
// asleep on both.
TEST_P(PhysicsPileTest, AFullPileFallsAsleepInsideTheField) {
  PhysicsWorld world;
  AddPlayfield(world, GetParam());
  std::vector<BodyId> items;
  for (int i = 0; i < 110; ++i) items.push_back(world.CreateBody(Item(i)));
  // Stays at -1 until a step ends with the whole pile asleep, and that also ends the loop.
  int asleepAfter = -1;
  for (int step = 0; step < 500 && asleepAfter < 0; ++step) {
    world.Step(Dt);
    bool all = true;
    // The items must be asleep at the same moment. One that is woken again by a neighbour puts the
    // whole pile back to moving.
    for (BodyId id : items) all = all && world.IsSleeping(id);
    if (all) asleepAfter = step;
  }
  ASSERT_GE(asleepAfter, 0) << "the pile was still moving after 10 s";
  // Six seconds is about 300 of the 500 steps allowed, so a pile that settles late fails here with
  // its time shown, apart from one that does not settle at all.
  EXPECT_LT(static_cast<float>(asleepAfter) * Dt, 6.0f);
  for (BodyId id : items) {
    Vec3 p = Position(world, id);
    // The items start at heights from 3 to 6, so a height below 3 means that each one has come
    // down, and a height above 0 that none has sunk through the floor.
    EXPECT_TRUE(std::fabs(p.x) < 5 && std::fabs(p.z) < 9 && p.y > 0 && p.y < 3) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenery, PhysicsPileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Kinematic" : "Static"; });

class PhysicsTriggerTest : public ::testing::Test {
 protected:
  // The tray fills x and z from -1 to 1 and y from 0 to 1. The item waits at x = 4, well clear of
  // it, and without gravity it stays wherever SetTransform puts it.
  void SetUp() override {
    tray = world.CreateBody(Trigger({1, 0.5f, 1}, {0, 0.5f, 0}, 50));
    BodyDesc d = Solid(Box({0.2f, 0.2f, 0.2f}), Outside(), 1, 60, LayerItems);
    d.useGravity = false;
    item = world.CreateBody(d);
  }
  static Vec3 Outside() { return {4, 0.5f, 0}; }
  static Vec3 Inside() { return {0.3f, 0.5f, 0}; }
  // The list covers the latest step alone, so it has to be read after each step; entries from an
  // earlier one are gone.
  std::size_t StepAndCount() {
    world.Step(Dt);
    return world.TriggerEnters().size();
  }

  PhysicsWorld world;
  BodyId tray = 0, item = 0;
};

TEST_F(PhysicsTriggerTest, ReportsOnceWhileInsideAndAgainAfterReturning) {
  EXPECT_EQ(StepAndCount(), 0u);
  world.SetTransform(item, Inside(), Quat::Identity());
  ASSERT_EQ(StepAndCount(), 1u);
  const TriggerContact& c = world.TriggerEnters()[0];
  EXPECT_EQ(c.trigger, 50u);
  EXPECT_EQ(c.other, 60u);
  EXPECT_EQ(c.triggerBody, tray);
  EXPECT_EQ(c.otherBody, item);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(StepAndCount(), 0u) << "step " << i;
  // Leaving gives no report of its own but forgets the contact, and that is why the return below
  // counts as a new entry.
  world.SetTransform(item, Outside(), Quat::Identity());
  EXPECT_EQ(StepAndCount(), 0u);
  world.SetTransform(item, Inside(), Quat::Identity());
  EXPECT_EQ(StepAndCount(), 1u);
}

TEST_F(PhysicsTriggerTest, ReenablingInsideReportsAgain) {
  world.SetTransform(item, Inside(), Quat::Identity());
  ASSERT_EQ(StepAndCount(), 1u);
  // No step runs between switching off and on, so the world never gets to see the item absent.
  // Disabling must itself drop the remembered contact for the next step to report it.
  world.SetEnabled(item, false);
  EXPECT_FALSE(world.IsEnabled(item));
  world.SetEnabled(item, true);
  EXPECT_EQ(StepAndCount(), 1u);
  // The same for a trigger that is switched off and on while the item sits in it.
  world.SetEnabled(tray, false);
  EXPECT_EQ(StepAndCount(), 0u);
  world.SetEnabled(tray, true);
  EXPECT_EQ(StepAndCount(), 1u);
}

TEST_F(PhysicsTriggerTest, ItemAsleepInsideDoesNotReportAgain) {
  world.CreateBody(Solid(Box({3, 0.5f, 3}), {0, -0.5f, 0}, 0, 1, LayerFloor));
  world.SetUseGravity(item, true);
  // The item starts with its underside at 0.7 and falls to rest at y = 0.2, inside the tray all
  // the way. Falling asleep there must not be taken for leaving, or a later wake would count as a
  // second entry.
  world.SetTransform(item, {0, 0.9f, 0}, Quat::Identity());
  ASSERT_EQ(StepAndCount(), 1u);
  std::size_t more = 0;
  for (int i = 0; i < 200; ++i) more += StepAndCount();
  EXPECT_TRUE(world.IsSleeping(item));
  EXPECT_EQ(more, 0u);
}

TEST_F(PhysicsTriggerTest, MovedTriggerFindsItemsAsleep) {
  // This floor reaches out to x = 8, so it carries the item that comes to rest at x = 4, outside
  // the tray.
  world.CreateBody(Solid(Box({8, 0.5f, 3}), {0, -0.5f, 0}, 0, 1, LayerFloor));
  world.SetUseGravity(item, true);
  world.SetTransform(item, {4, 0.2f, 0}, Quat::Identity());
  StepFor(world, 100);
  ASSERT_TRUE(world.IsSleeping(item));
  // A tray sliding over a resting item, away, and back.
  world.SetTransform(tray, {3.5f, 0.5f, 0}, Quat::Identity());
  // The sleeping item has not moved, so the report has to come from the tray's own move: at 3.5 it
  // covers x from 2.5 to 4.5, and the item lies between 3.8 and 4.2.
  EXPECT_EQ(StepAndCount(), 1u);
  EXPECT_EQ(StepAndCount(), 0u);
  world.SetTransform(tray, {0, 0.5f, 0}, Quat::Identity());
  EXPECT_EQ(StepAndCount(), 0u);
  world.SetTransform(tray, {4, 0.5f, 0}, Quat::Identity());
  EXPECT_EQ(StepAndCount(), 1u);
  EXPECT_TRUE(world.IsSleeping(item)) << "a trigger does not wake what it passes";
}

TEST_F(PhysicsTriggerTest, KinematicItemsReportButStaticBodiesAndTriggersDoNot) {
  world.CreateBody(Solid(Box({0.2f, 0.2f, 0.2f}), Inside(), 0, 70));  // static
  world.CreateBody(Trigger({0.2f, 0.2f, 0.2f}, Inside(), 71));        // another trigger
  BodyDesc mover = Solid(Box({0.2f, 0.2f, 0.2f}), Inside(), 0, 72);
  mover.isKinematic = true;  // a massless mover counts as static scenery
  world.CreateBody(mover);
  EXPECT_EQ(StepAndCount(), 0u);
  // The item keeps its mass of 1 while kinematic, unlike the massless mover above, and that is
  // what keeps it reportable while it is being dragged.
  world.SetKinematic(item, true);
  world.SetTransform(item, {0.5f, 0.5f, 0.5f}, Quat::Identity());
  ASSERT_EQ(StepAndCount(), 1u);
  EXPECT_EQ(world.TriggerEnters()[0].other, 60u);
}

TEST_F(PhysicsTriggerTest, NeedsRealShapeOverlapAndNeverPushes) {
  // A sphere near the trigger's corner: the boxes around them overlap, the shapes do not.
  BodyDesc ball = Solid(Sphere(0.3f), {1.25f, 1.25f, 1.25f}, 1, 61, LayerItems);
  ball.useGravity = false;
  // With no damping, any loss of speed on the way through would have to come from the trigger.
  ball.linearDamping = 0;
  BodyId sphere = world.CreateBody(ball);
  // The trigger's corner is at (1, 1, 1), 0.25 away on each axis and so about 0.43 in all, beyond
  // the radius of 0.3. The box around the sphere starts at 0.95 and does reach inside.
  EXPECT_EQ(StepAndCount(), 0u);
  // Three thousandths off a face: near enough for a contact point, but not inside.
  world.SetTransform(sphere, {1.303f, 0.5f, 0}, Quat::Identity());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StepAndCount(), 0u);
  // Thrown straight through, the item crosses the volume at full speed, reporting once.
  world.SetTransform(sphere, {-3, 0.5f, 0}, Quat::Identity());
  // At 5 units per second each step covers 0.1, so 60 steps carry the sphere from -3 to about 3,
  // in through one face and out through the other.
  world.SetVelocity(sphere, {5, 0, 0});
  std::size_t reports = 0;
  for (int i = 0; i < 60; ++i) reports += StepAndCount();
  EXPECT_EQ(reports, 1u);
  EXPECT_NEAR(world.GetVelocity(sphere).x, 5, 0.1f);
  EXPECT_GT(Position(world, sphere).x, 2);
}

TEST_F(PhysicsTriggerTest, MasksDecideWhichItemsEnter) {
  BodyDesc ghost = Solid(Box({0.2f, 0.2f, 0.2f}), Outside(), 1, 62, LayerDefault);
  ghost.useGravity = false;
  // The refusal is on the item's side alone; the tray's own mask stays as it was built. One side
  // saying no is enough to keep the pair apart.
  ghost.collidesWith = MaskAll & ~LayerBit(LayerTrays);
  BodyId other = world.CreateBody(ghost);
  world.SetTransform(other, Inside(), Quat::Identity());
  EXPECT_EQ(StepAndCount(), 0u);
}

TEST_F(PhysicsTriggerTest, EntersOfOneStepAreSortedByTriggerThenItem) {
  BodyId second = world.CreateBody(Trigger({1, 0.5f, 1}, {5, 0.5f, 0}, 40));  // a lower user than the first
  auto loose = [this](uint64_t user, Vec3 half) {
    BodyDesc d = Solid(Box(half), {-5, 0.5f, 5}, 1, user, LayerItems);
    d.useGravity = false;
    return world.CreateBody(d);
  };
  BodyId ninety = loose(90, {0.2f, 0.2f, 0.2f});
  BodyId fiftyFive = loose(55, {0.2f, 0.2f, 0.2f});
  BodyId wide = loose(59, {2, 0.2f, 0.2f});
  // The item from SetUp begins at x = 4, touching the second tray's range of 4 to 6. Any entry
  // from that start belongs to this step and not to the one compared below.
  world.Step(Dt);
  // Created and moved in no particular order; the wide item reaches into both trays.
  world.SetTransform(ninety, {0.5f, 0.5f, 0}, Quat::Identity());
  world.SetTransform(fiftyFive, {5, 0.5f, 0.5f}, Quat::Identity());
  world.SetTransform(item, {-0.5f, 0.5f, 0}, Quat::Identity());
  // Spans x from 0.5 to 4.5, so it overlaps the first tray up to 1 and the second from 4. Its z of
  // -0.5 keeps it clear of the other items.
  world.SetTransform(wide, {2.5f, 0.5f, -0.5f}, Quat::Identity());
  world.Step(Dt);
  const auto& enters = world.TriggerEnters();
  // The order follows the user values, not the ids or the order of creation: the tray with 40 was
  // made after the one with 50 yet comes first, and the wide item, made last, comes before 60 and
  // 90.
  const std::pair<uint64_t, uint64_t> expected[] = {{40, 55}, {40, 59}, {50, 59}, {50, 60}, {50, 90}};
  ASSERT_EQ(enters.size(), std::size(expected));
  for (std::size_t i = 0; i < enters.size(); ++i) {
    EXPECT_EQ(enters[i].trigger, expected[i].first) << i;
    EXPECT_EQ(enters[i].other, expected[i].second) << i;
  }
  EXPECT_EQ(enters[0].triggerBody, second);
  EXPECT_EQ(enters[1].otherBody, wide);
}

class PhysicsRaycastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Items stand in a row along +z; a ray from z = -5 along +z meets them in order of distance.
    near = world.CreateBody(Solid(Box({0.5f, 0.5f, 0.5f}), {0, 0, 2}, 0, 1, LayerItems));
    far = world.CreateBody(Solid(Box({0.5f, 0.5f, 0.5f}), {0, 0, 6}, 0, 2, LayerItems));
    wall = world.CreateBody(Solid(Box({2, 2, 0.1f}), {0, 0, 0}, 0, 3, LayerWalls));
    trigger = world.CreateBody(Trigger({1, 1, 0.5f}, {0, 0, -2}, 4));
  }
  // The direction has length 2 on purpose: distances are still expected in world units, so the
  // world must normalise the ray before it measures.
  bool Cast(uint32_t mask, float maxDistance = 100, bool triggers = false) {
    return world.Raycast({0, 0, -5}, {0, 0, 2}, maxDistance, mask, triggers, hit);
  }

  PhysicsWorld world;
  BodyId near = 0, far = 0, wall = 0, trigger = 0;
  RaycastHit hit;
};

TEST_F(PhysicsRaycastTest, HitsTheNearestBodyOnTheMask) {
  ASSERT_TRUE(Cast(LayerBit(LayerItems)));
  EXPECT_EQ(hit.body, near);
  EXPECT_EQ(hit.user, 1u);
  // From z = -5 to the front face at 2 - 0.5 = 1.5.
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  // The trigger's face at z = -2.5 is nearer than the wall and lies on the mask too, but triggers
  // are off by default in Cast, so the wall is the first hit.
  ASSERT_TRUE(Cast(MaskAll));
  EXPECT_EQ(hit.body, wall);
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
}

TEST_F(PhysicsRaycastTest, SkipsDisabledBodiesAndRespectsTheDistance) {
  world.SetEnabled(near, false);
  ASSERT_TRUE(Cast(LayerBit(LayerItems)));
  EXPECT_EQ(hit.body, far);
  // The far box has its front face at z = 5.5, which is 10.5 from the start: a reach of 10 falls
  // short and 10.6 arrives. The nearer box at 6.5 is likewise out of reach at 6.4.
  EXPECT_FALSE(Cast(LayerBit(LayerItems), 10));
  EXPECT_TRUE(Cast(LayerBit(LayerItems), 10.6f));
  world.SetEnabled(near, true);
  EXPECT_FALSE(Cast(LayerBit(LayerItems), 6.4f));
  EXPECT_FALSE(Cast(LayerBit(LayerFloor)));
  // A body moved without a step in between is found where it now is.
  world.SetTransform(far, {0, 0, -4}, Quat::Identity());
  ASSERT_TRUE(Cast(LayerBit(LayerItems)));
  EXPECT_EQ(hit.body, far);
}

TEST_F(PhysicsRaycastTest, TriggersOnlyWhenAskedFor) {
  // The mask includes the tray layer for both casts, so the flag alone decides whether the trigger
  // is hit.
  uint32_t mask = LayerBit(LayerItems) | LayerBit(LayerTrays);
  ASSERT_TRUE(Cast(mask, 100, false));
  EXPECT_EQ(hit.body, near);
  ASSERT_TRUE(Cast(mask, 100, true));
  EXPECT_EQ(hit.body, trigger);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 0}, 100, mask, true, hit)) << "a ray needs a direction";
}

TEST(PhysicsWorld, FastItemsDoNotPassThroughAThinWall) {
  struct Case {
    const char* name;
    ShapeDesc shape;
  };
  const Case shapes[] = {
      {"small box", Box({0.15f, 0.15f, 0.15f})},
      {"small hull", Hull({0.15f, 0.15f, 0.15f}, 3)},
      {"sphere", Sphere(0.15f)},
      {"long box end-on", Box({0.65f, 0.15f, 0.15f})},
  };
  // At 90 units per second a step covers 1.8 units, several times the wall's thickness of 0.3.
  // Checking for overlap just at the end of a step could find the item already on the far side.
  const float speeds[] = {10, 30, 60, 90};
  for (const Case& c : shapes) {
    for (float speed : speeds) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(speed));
      PhysicsWorld world;
      world.CreateBody(Solid(Box({0.15f, 3, 3}), {3, 0, 0}, 0, 1, LayerWalls));
      BodyDesc d = Solid(c.shape, {0, 0, 0}, 1, 2, LayerItems);
      d.useGravity = false;
      BodyId item = world.CreateBody(d);
      world.SetVelocity(item, {speed, 0, 0});
      for (int i = 0; i < 100; ++i) {
        world.Step(Dt);
        // The wall's front face is at x = 2.85. The check runs after each step, so an item that
        // enters the wall and is thrown back out is caught as well as one that passes through.
        ASSERT_LT(Position(world, item).x, 2.9f) << "after step " << i;
      }
    }
  }
}

TEST(PhysicsWorld, DraggedItemFollowsExactlyAndFallsWhenReleased) {
  PhysicsWorld world;
  AddPlayfield(world);
  BodyId item = world.CreateBody(Solid(Hull({0.3f, 0.3f, 0.3f}, 9), {0, 0.5f, 0}, 1, 7, LayerItems));
  // The item first falls and settles for 2 s, so the drag begins from a resting body and has to
  // take hold of it even if it is asleep.
  StepFor(world, 100);
  world.SetUseGravity(item, false);
  world.SetKinematic(item, true);
  EXPECT_TRUE(world.IsKinematic(item));
  EXPECT_FALSE(world.UsesGravity(item));
  // A fast drag: two units per step towards the far wall and back.
  Quat upright = Quat::Identity();
  for (int i = 0; i < 8; ++i) {
    // The targets run through x from 0 to 3 twice, jumping back once, while z climbs to 7. They
    // stay inside the walls at 5 and 9, so nothing stands in the way of an exact follow.
    Vec3 target{static_cast<float>(i % 4) * 1.0f, 2.5f, static_cast<float>(i) * 1.0f};
    world.SetTransform(item, target, upright);
    world.Step(Dt);
    Vec3 p;
    Quat q;
    world.GetTransform(item, p, q);
    EXPECT_NEAR((p - target).Length(), 0, 1e-4f) << i;
    EXPECT_NEAR(q.w, 1, 1e-5f);
  }
  // A kinematic body is moved by its transform, and the world may derive a speed from that for
  // pushing others. Turning it dynamic again must leave that speed behind.
  world.SetKinematic(item, false);
  world.SetUseGravity(item, true);
  EXPECT_LT(world.GetVelocity(item).Length(), 1e-4f) << "the drag must not carry over as a throw";
  Vec3 start = Position(world, item);
  StepFor(world, 10);
  // Ten steps are 0.2 s; a free fall at 9.81 would reach about -1.96, so the bound proves that
  // gravity is back while leaving room for damping.
  EXPECT_LT(world.GetVelocity(item).y, -1.5f);
  EXPECT_NEAR(Position(world, item).x, start.x, 0.01f);
  StepFor(world, 200);
  EXPECT_NEAR(Position(world, item).y, 0.3f, 0.1f);
}

TEST(PhysicsWorld, KinematicItemPushesRestingItemsAside) {
  PhysicsWorld world;
  AddPlayfield(world);
  BodyId resting = world.CreateBody(Solid(Box({0.3f, 0.3f, 0.3f}), {0, 0.3f, 0}, 1, 8, LayerItems));
  StepFor(world, 150);
  ASSERT_TRUE(world.IsSleeping(resting));
  BodyDesc d = Solid(Box({0.4f, 0.4f, 0.4f}), {-3, 0.45f, 0}, 1, 9, LayerItems);
  d.isKinematic = true;
  d.useGravity = false;
  BodyId dragged = world.CreateBody(d);
  // Moves from x = -3 to 3 in steps of 0.2, which is 10 units per second. At a height of 0.45 the
  // underside stays 0.05 above the floor.
  for (int i = 0; i <= 30; ++i) {
    world.SetTransform(dragged, {-3.0f + 0.2f * static_cast<float>(i), 0.45f, 0}, Quat::Identity());
    world.Step(Dt);
  }
  Vec3 p = Position(world, resting);
  // The dragged box ends with its front face at 3.4, so the other, of half size 0.3, must have its
  // centre near 3.7 or further on.
  EXPECT_GT(p.x, 3.6f) << "pushed ahead of the dragged item";
  EXPECT_GT(p.y, 0.2f);
  EXPECT_LT(std::fabs(p.z), 1.0f);
}

TEST(PhysicsWorld, KinematicJumpDoesNotFlingWhatItLandsOn) {
  PhysicsWorld world;
  AddPlayfield(world);
  BodyId resting = world.CreateBody(Solid(Box({0.3f, 0.3f, 0.3f}), {3, 0.3f, 5}, 1, 8, LayerItems));
  BodyDesc d = Solid(Box({0.4f, 0.4f, 0.4f}), {-3, 0.45f, -5}, 1, 9, LayerItems);
  d.isKinematic = true;
  d.useGravity = false;
  BodyId dragged = world.CreateBody(d);
  StepFor(world, 100);
  // Eight units in one step, ending half inside the resting item.
  world.SetTransform(dragged, {2.5f, 0.45f, 5}, Quat::Identity());
  float fastest = 0;
  for (int i = 0; i < 10; ++i) {
    world.Step(Dt);
    // Keeps the peak over the steps, because a fling could be slowed by friction or a wall before
    // the last one.
    fastest = std::max(fastest, world.GetVelocity(resting).Length());
  }
  EXPECT_GT(Position(world, resting).x, 3.1f) << "pushed out of the dragged item";
  EXPECT_LT(fastest, 16.0f);
}

TEST(PhysicsWorld, ReplaysAreBitIdentical) {
  // Each play builds its own world and repeats the same calls in the same order, so a difference
  // can come only from state carried over or from an order that varies between runs.
  auto play = [](std::vector<float>& out) {
    PhysicsWorld world;
    AddPlayfield(world);
    std::vector<BodyId> items;
    for (int i = 0; i < 50; ++i) items.push_back(world.CreateBody(Item(i * 2 + 1)));
    for (int step = 0; step < 500; ++step) {
      if (step == 100) world.SetVelocity(items[3], {20, 5, -10});
      // A drag as the game does it: gravity off and kinematic on, 49 steps moving x from -2.9 to
      // 1.9, then the release in between other events.
      if (step == 150) {
        world.SetUseGravity(items[10], false);
        world.SetKinematic(items[10], true);
      }
      if (step > 150 && step < 200)
        world.SetTransform(items[10], {-3.0f + 0.1f * static_cast<float>(step - 150), 1.0f, 0},
                           Quat::Identity());
      if (step == 200) {
        world.SetKinematic(items[10], false);
        world.SetUseGravity(items[10], true);
      }
      // The item is out of the world for 50 steps and comes back among neighbours that may have
      // moved, which puts removing and adding bodies into the replay.
      if (step == 250) world.SetEnabled(items[20], false);
      if (step == 300) world.SetEnabled(items[20], true);
      world.Step(Dt);
    }
    for (BodyId id : items) {
      Vec3 p;
      Quat q;
      world.GetTransform(id, p, q);
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  };
  std::vector<float> a, b;
  play(a);
  play(b);
  ASSERT_EQ(a.size(), b.size());
  // Compares bits rather than values: 0 and -0 are equal as floats but count as a difference here.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// Hulls of one point set are shared between bodies of the same size: each size must keep its own.
TEST(PhysicsWorld, ScaleResizesTheBody) {
  for (const ShapeDesc& shape : {Box({0.25f, 0.25f, 0.25f}), CubeHull(0.25f)}) {
    SCOPED_TRACE(shape.kind == ShapeKind::Box ? "box" : "hull");
    PhysicsWorld world;
    AddPlayfield(world);
    BodyId item = world.CreateBody(Solid(shape, {0, 0.25f, 0}, 1, 7, LayerItems));
    BodyId twin = world.CreateBody(Solid(shape, {2, 0.25f, 0}, 1, 8, LayerItems));
    auto width = [&](BodyId id) {
      Vec3 lo, hi;
      world.GetBounds(id, lo, hi);
      return hi.x - lo.x;  // a hull's bounds carry its margin besides
    };
    const float before = width(item);
    EXPECT_NEAR(before, 0.5f, 0.1f);
    // The body grows around its origin at y = 0.25, so its lower half now reaches 0.25 below the
    // floor. The world must push it up until it rests at 0.5.
    world.SetScale(item, {2, 2, 2});
    // Doubling the 0.5 width adds 0.5. Taking the difference cancels a hull's margin, which the
    // plain width would include.
    EXPECT_NEAR(width(item) - before, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(width(twin), before) << "the twin keeps its size";
    StepFor(world, 150);
    EXPECT_NEAR(Position(world, item).y, 0.5f, 0.02f);
    EXPECT_NEAR(Position(world, twin).y, 0.25f, 0.02f);
  }
}

TEST(PhysicsWorld, BadCallsAreRefusedWithoutHarm) {
  PhysicsWorld world;
  std::vector<std::string> logged;
  Log::SetCapture(&logged);
  // An id of 0 means that no body was made, which is why IsEnabled(0) further down counts as a bad
  // call.
  EXPECT_EQ(world.CreateBody(BodyDesc{}), 0u) << "no shapes";
  EXPECT_EQ(logged.size(), 1u);
  BodyId a = world.CreateBody(Solid(Sphere(0.2f), {1, 2, 3}, 1, 7));
  EXPECT_EQ(world.BodyCount(), 1u);
  world.SetTransform(a, {NAN, 0, 0}, Quat::Identity());
  world.SetVelocity(a, {INFINITY, 0, 0});
  world.Step(NAN);
  // An unchanged position covers three refusals at once: the transform, the velocity and the step,
  // which would otherwise have let the body move.
  EXPECT_EQ(Position(world, a), (Vec3{1, 2, 3}));
  world.DestroyBody(a);
  EXPECT_EQ(world.BodyCount(), 0u);
  // The freed slot is reused, but the old id must not reach the new body.
  BodyId b = world.CreateBody(Solid(Sphere(0.2f), {4, 5, 6}, 1, 8));
  EXPECT_NE(a, b);
  world.SetTransform(a, {0, 0, 0}, Quat::Identity());
  world.DestroyBody(a);
  EXPECT_EQ(world.BodyCount(), 1u);
  EXPECT_EQ(Position(world, b), (Vec3{4, 5, 6}));
  EXPECT_FALSE(world.IsEnabled(0));
  // Ends the capture before the count is checked, because the log must not keep a pointer to a
  // vector that is about to go.
  Log::SetCapture(nullptr);
  // The seven are the empty body, the two non-finite arguments, the bad time step, the two calls
  // with the stale id and the query for id 0. The valid DestroyBody adds none.
  EXPECT_EQ(logged.size(), 7u) << "every refused call says why";
}
