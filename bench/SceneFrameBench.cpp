// Headless frames of the whole game: a capped level at rest against the first level at rest, the heap
// allocations of a resting frame, and a level's first seconds against a bare physics world with the same
// bodies stepped alone.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/Session.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

// Every heap allocation of the process is counted, so a benchmark can tell how many a stretch of frames made.
namespace {
std::atomic<uint64_t> g_allocations{0};

void* Allocate(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
  void* p = nullptr;
  if (::posix_memalign(&p, a, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace Ostrel;
using Clock = std::chrono::steady_clock;

constexpr double FrameDt = 1.0 / 60.0;
constexpr int FramesIn25s = 25 * 60;
constexpr float FixedDt = 0.02f;
constexpr int StepsIn25s = 25 * 50;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// A headless run of the game with a level in play from its first frame of items on.
struct HeadlessGame {
  std::string folder;
  std::unique_ptr<Trivane::App::Session> session;

  bool Start(int level, std::string& error) {
    Engine::Log::SetEcho(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "trivane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      error = "no scratch folder";
      return false;
    }
    folder = pattern;
    Trivane::App::Options o;
    o.headless = true;
    o.dataDir = folder;
    o.seedGiven = true;
    o.seed = 1;
    Trivane::App::SetValue saved;
    saved.key = "Key_Data_Game_Level";
    saved.isInt = true;
    saved.number = level;
    o.sets = {saved};
    session = std::make_unique<Trivane::App::Session>(o);
    if (!session->Start(error)) return false;
    for (int i = 0; i < 120; ++i) session->StepFrame();
    if (!Trivane::App::PressElement(*session, "Hud_Play/m_Play", error)) return false;
    for (int i = 0; i < 300 && MovingBodies() == 0; ++i) session->StepFrame();
    if (MovingBodies() == 0) {
      error = "no item fell after the level started";
      return false;
    }
    return true;
  }
  ~HeadlessGame() {
    session.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    Engine::Log::SetEcho(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->StepFrame();
  }

  // Active dynamic bodies (the level's items), or only those the simulation has not put to sleep.
  int MovingBodies(bool awakeOnly = false) {
    int n = 0;
    session->Rt().Scene().ForEachObject([&](Engine::GameObject& o) {
      auto* c = o.GetComponent<Engine::Collider>();
      auto* rb = o.GetComponent<Engine::Rigidbody>();
      if (o.ActiveInHierarchy() && c && c->Enabled() && c->BodyId() && !c->isTrigger && rb &&
          !rb->IsKinematic())
        n += awakeOnly && rb->IsSleeping() ? 0 : 1;
    });
    return n;
  }

  // Every body the game simulates now, as a fresh world of its own: same shapes, poses, motion and filters.
  std::unique_ptr<Engine::PhysicsWorld> CloneBodies() {
    auto bare = std::make_unique<Engine::PhysicsWorld>();
    session->Rt().Scene().ForEachObject([&](Engine::GameObject& o) {
      auto* c = o.GetComponent<Engine::Collider>();
      if (!o.ActiveInHierarchy() || !c || !c->Enabled() || !c->BodyId()) return;
      auto* rb = o.GetComponent<Engine::Rigidbody>();
      Engine::BodyDesc d;
      d.shapes = c->shapes;
      d.position = o.Position();
      d.rotation = o.Rotation();
      d.scale = o.LossyScale();
      d.isTrigger = c->isTrigger;
      d.layer = o.Layer();
      d.collidesWith = c->collidesWith;
      d.friction = c->friction;
      d.restitution = c->restitution;
      d.user = o.Handle().Pack();
      const bool body = rb && !c->isTrigger;
      d.mass = body ? rb->mass : 0;
      d.isKinematic = body ? rb->IsKinematic() : true;
      d.useGravity = body && rb->UseGravity();
      Engine::BodyId id = bare->CreateBody(d);
      if (body) {
        bare->SetVelocity(id, rb->Velocity());
        bare->SetAngularVelocity(id, rb->AngularVelocity());
      }
    });
    return bare;
  }
};

// A frame 25 s into a level with nothing touched, once for the first level and once for a capped one; the
// ratio of the two says what a full playfield at rest costs. Allocations are counted over the measured
// frames.
void HeadlessRestFrame(benchmark::State& state) {
  HeadlessGame g;
  std::string error;
  if (!g.Start(static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(("the game does not start: " + error).c_str());
    return;
  }
  g.Frames(FramesIn25s);
  const uint64_t before = g_allocations.load();
  int frames = 0;
  for (auto _ : state) {
    g.session->StepFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / std::max(frames, 1);
  state.counters["items"] = g.MovingBodies();
  state.counters["awake"] = g.MovingBodies(true);
}
// A fixed count: the measured frames stay well inside the level's first wave.
BENCHMARK(HeadlessRestFrame)
    ->ArgName("level")
    ->Arg(0)
    ->Arg(30)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// Both rest frames in one run, side by side: the figure to hold against the goal.
void HeadlessRestFrameRatio(benchmark::State& state) {
  auto restFrame = [](int level, double& seconds, std::string& error) {
    HeadlessGame g;
    if (!g.Start(level, error)) return false;
    g.Frames(FramesIn25s);
    constexpr int Measured = 600;
    auto t = Clock::now();
    g.Frames(Measured);
    seconds = Seconds(t) / Measured;
    return true;
  };
  double first = 0, capped = 0;
  for (auto _ : state) {
    std::string error;
    if (!restFrame(0, first, error) || !restFrame(30, capped, error)) {
      state.SkipWithError(("the game does not start: " + error).c_str());
      return;
    }
    state.SetIterationTime(capped);
  }
  state.counters["level0_us"] = first * 1e6;
  state.counters["level30_us"] = capped * 1e6;
  state.counters["ratio"] = first > 0 ? capped / first : 0;
}
BENCHMARK(HeadlessRestFrameRatio)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first 25 s of a capped level, frame by frame, against the same bodies stepped alone in a bare world.
void Level30FirstSecondsVsBarePhysics(benchmark::State& state) {
  double game = 0, bare = 0;
  for (auto _ : state) {
    HeadlessGame g;
    std::string error;
    if (!g.Start(30, error)) {
      state.SkipWithError(("the game does not start: " + error).c_str());
      return;
    }
    std::unique_ptr<Engine::PhysicsWorld> alone = g.CloneBodies();
    auto t = Clock::now();
    g.Frames(FramesIn25s);
    const double gameSeconds = Seconds(t);
    t = Clock::now();
    for (int i = 0; i < StepsIn25s; ++i) alone->Step(FixedDt);
    const double bareSeconds = Seconds(t);
    game += gameSeconds;
    bare += bareSeconds;
    state.SetIterationTime(gameSeconds);
    state.counters["bodies"] = double(alone->BodyCount());
  }
  const double runs = double(state.iterations());
  state.counters["game_us_per_frame"] = game / runs / FramesIn25s * 1e6;
  state.counters["bare_us_per_frame"] = bare / runs / FramesIn25s * 1e6;
  state.counters["ratio"] = bare > 0 ? game / bare : 0;
}
BENCHMARK(Level30FirstSecondsVsBarePhysics)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
