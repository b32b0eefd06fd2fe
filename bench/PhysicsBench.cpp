// Cost of one physics step with a full playfield of convex-hull items, settling and at rest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "game/playfield/PhysicsLayers.h"

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

namespace {

constexpr float Dt = 0.02f;
constexpr int ItemCount = 110;

BodyDesc StaticBox(Vec3 half, Vec3 position, int layer) {
  BodyDesc d;
  ShapeDesc s;
  s.halfExtents = half;
  d.shapes.push_back(s);
  d.position = position;
  d.mass = 0;
  d.layer = layer;
  return d;
}

// 40 points on an ellipsoid, from a fixed sequence so every run builds the same items.
ShapeDesc HullItem(int i) {
  ShapeDesc s;
  s.kind = ShapeKind::ConvexHull;
  float size = 0.15f + 0.5f * static_cast<float>((i * 37) % 11) / 10.0f;
  Vec3 half{size, size * (0.5f + 0.05f * static_cast<float>(i % 7)), size * 0.8f};
  uint32_t state = static_cast<uint32_t>(i) * 2654435761u + 7;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  };
  for (int k = 0; k < 40; ++k) {
    Vec3 d = Vec3{next(), next(), next()}.Normalized();
    s.points.push_back(d.Scale(half));
  }
  return s;
}

std::unique_ptr<PhysicsWorld> MakeField(std::vector<BodyId>& items) {
  auto world = std::make_unique<PhysicsWorld>();
  world->CreateBody(StaticBox({6, 0.5f, 10}, {0, -0.5f, 0}, LayerFloor));
  world->CreateBody(StaticBox({0.15f, 2, 10}, {-5.15f, 2, 0}, LayerWalls));
  world->CreateBody(StaticBox({0.15f, 2, 10}, {5.15f, 2, 0}, LayerWalls));
  world->CreateBody(StaticBox({6, 2, 0.15f}, {0, 2, -9.15f}, LayerWalls));
  world->CreateBody(StaticBox({6, 2, 0.15f}, {0, 2, 9.15f}, LayerWalls));
  world->CreateBody(StaticBox({6, 0.15f, 10}, {0, 7.15f, 0}, LayerWalls));
  // Four trays along the near edge, each a floor plate and a trigger volume above it.
  for (int t = 0; t < 4; ++t) {
    float x = -3.75f + 2.5f * static_cast<float>(t);
    world->CreateBody(StaticBox({1, 0.1f, 0.8f}, {x, 0.1f, -8}, LayerTrays));
    BodyDesc trigger = StaticBox({1, 0.5f, 0.8f}, {x, 0.6f, -8}, LayerTrays);
    trigger.isTrigger = true;
    trigger.user = 1000 + static_cast<uint64_t>(t);
    world->CreateBody(trigger);
  }
  items.clear();
  for (int i = 0; i < ItemCount; ++i) {
    BodyDesc d;
    d.shapes.push_back(HullItem(i));
    d.position = {-4.0f + static_cast<float>(i % 9), 3.0f + static_cast<float>(i % 4),
                  -7.8f + 1.3f * static_cast<float>(i / 9)};
    d.rotation = Quat::Euler({static_cast<float>(i * 53 % 360), static_cast<float>(i * 97 % 360), 0});
    d.layer = LayerItems;
    d.user = static_cast<uint64_t>(i) + 1;
    items.push_back(world->CreateBody(d));
  }
  return world;
}

// Steps while the items land and settle: the busiest seconds of a level.
void BM_StepSettlingPile(benchmark::State& state) {
  std::vector<BodyId> items;
  std::unique_ptr<PhysicsWorld> world;
  int step = 0;
  for (auto _ : state) {
    if (step % 200 == 0) {
      state.PauseTiming();
      world = MakeField(items);
      state.ResumeTiming();
    }
    world->Step(Dt);
    ++step;
  }
}
BENCHMARK(BM_StepSettlingPile)->Unit(benchmark::kMicrosecond);

// Steps with the pile at rest, as most of a level is spent.
void BM_StepRestingPile(benchmark::State& state) {
  std::vector<BodyId> items;
  auto world = MakeField(items);
  for (int i = 0; i < 400; ++i) world->Step(Dt);
  int awake = 0;
  for (BodyId id : items) awake += world->IsSleeping(id) ? 0 : 1;
  for (auto _ : state) world->Step(Dt);
  state.counters["awake"] = awake;
}
BENCHMARK(BM_StepRestingPile)->Unit(benchmark::kMicrosecond);

// Rest, with one item dragged across the pile and everything it touches woken.
void BM_StepPileWithDrag(benchmark::State& state) {
  std::vector<BodyId> items;
  auto world = MakeField(items);
  for (int i = 0; i < 400; ++i) world->Step(Dt);
  BodyId held = items[50];
  world->SetUseGravity(held, false);
  world->SetKinematic(held, true);
  int frame = 0;
  for (auto _ : state) {
    float t = static_cast<float>(frame++ % 200) / 200.0f;
    world->SetTransform(held, {-4.0f + 8.0f * t, 0.8f, -6.0f + 12.0f * t}, Quat::Identity());
    world->Step(Dt);
  }
}
BENCHMARK(BM_StepPileWithDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
