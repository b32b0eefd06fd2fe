// Frame cost of the real game on the offscreen renderer: the main scene with a level in play, items falling
// and at rest, at 540x960.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Driver.h"
#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/present/SceneRenderer.h"
#include "engine/render/Renderer.h"
#include "game/state/GameMgr.h"

namespace {

using namespace Ostrel;
using Clock = std::chrono::steady_clock;

// Processor time of every thread of the process (the rasteriser's included), in milliseconds.
double ProcessCpuMs(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// A headless run of the game drawn by a renderer of its own, so the draw calls can be read.
struct Game {
  std::string folder;
  std::unique_ptr<Trivane::App::Session> session;
  std::unique_ptr<Engine::Renderer> renderer;
  std::unique_ptr<Engine::SceneRenderer> scene;
  double callingMs = 0;  // processor time of the calling thread in Render and Finish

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
    o.screenWidth = 540;
    o.screenHeight = 960;
    Trivane::App::SetValue saved;
    saved.key = "Key_Data_Game_Level";
    saved.isInt = true;
    saved.number = level;
    o.sets = {saved};
    session = std::make_unique<Trivane::App::Session>(o);
    if (!session->Start(error)) return false;
    renderer = Engine::Renderer::CreateOffscreen(540, 960, session->Rt().Fonts(), error);
    if (!renderer) return false;
    scene = std::make_unique<Engine::SceneRenderer>(*renderer, session->Rt().Cache());
    scene->Prepare(session->Rt());
    for (int i = 0; i < 120; ++i) session->StepFrame();
    if (!Trivane::App::PressElement(*session, "Hud_Play/m_Play", error)) return false;
    return true;
  }
  ~Game() {
    scene.reset();
    renderer.reset();
    session.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    Engine::Log::SetEcho(true);
  }
  // One frame as the offscreen game runs it: the game's step, then the drawing finished on the CPU.
  double Frame() {
    session->StepFrame();
    auto t = Clock::now();
    double c0 = ProcessCpuMs(RUSAGE_THREAD);
    scene->Render(session->Rt());
    renderer->Finish();
    callingMs += ProcessCpuMs(RUSAGE_THREAD) - c0;
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  }
};

enum Motion { AtRest = 0, Falling = 1, Dragging = 2 };

// state.range(0): the level; state.range(1): what moves; state.range(2): 1 to keep what did not change
// from frame to frame, 0 to draw every frame whole. Falling: a fresh wave rains in (the level restarts every
// two seconds of game time); at rest: nothing once the items settle; dragging: a settled item is held and
// carried round in a circle, nudging its neighbours, as in most of a level's play.
void RenderGameFrame(benchmark::State& state) {
  Game g;
  std::string error;
  if (!g.Start(static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(("the game does not start: " + error).c_str());
    return;
  }
  g.renderer->SetFrameReuse(state.range(2) != 0);
  const auto motion = static_cast<Motion>(state.range(1));
  const bool falling = motion == Falling;
  for (int i = 0; i < (falling ? 30 : 400); ++i) g.Frame();
  Engine::Vec2 held;
  if (motion == Dragging) {
    nlohmann::json snapshot = Trivane::App::BuildSnapshot(*g.session);
    for (const auto& item : snapshot["items"]) {
      if (item.value("onTray", false)) continue;
      held = {item["screen"][0].get<float>(), item["screen"][1].get<float>()};
      break;
    }
    g.session->QueueTouch(Engine::TouchPhase::Began, held);
    g.Frame();
  }
  int step = 0;
  double renderMs = 0, redrawn = 0;
  int frames = 0, sinceStart = 0;
  const double cpuStart = ProcessCpuMs();
  g.callingMs = 0;
  for (auto _ : state) {
    if (falling && ++sinceStart == 120) {
      state.PauseTiming();
      sinceStart = 0;
      if (Trivane::GameMgr* game = Trivane::GameMgr::Instance(g.session->Rt().Scene())) game->Play_Start();
      state.ResumeTiming();
    }
    if (motion == Dragging) {
      const float a = 0.05f * static_cast<float>(++step);
      g.session->QueueTouch(Engine::TouchPhase::Moved, held + Engine::Vec2{std::cos(a), std::sin(a)} * 90.0f);
    }
    renderMs += g.Frame();
    redrawn += g.renderer->RedrawnShareLastFrame();
    ++frames;
  }
  // The share of the picture drawn again, on average.
  state.counters["redrawn"] = frames ? redrawn / frames : 0;
  state.counters["render_ms"] = frames ? renderMs / frames : 0;
  // Work of all threads per frame: what a machine with fewer cores would have to spread over them.
  state.counters["cpu_ms"] = frames ? (ProcessCpuMs() - cpuStart) / frames : 0;
  // The part of it the calling thread does (a software rasteriser sets up triangles there).
  state.counters["calling_ms"] = frames ? g.callingMs / frames : 0;
  state.counters["draw_calls"] = g.scene->DrawCalls();
  state.counters["samples"] = g.renderer->Samples();
}
// A falling frame's cost follows the wave from its first items in the air to the last settling: it is timed
// over two whole waves.
BENCHMARK(RenderGameFrame)
    ->ArgNames({"level", "motion", "keep"})
    ->Args({0, Falling, 1})
    ->Args({30, Falling, 1})
    ->Args({30, Falling, 0})
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RenderGameFrame)
    ->ArgNames({"level", "motion", "keep"})
    ->Args({0, AtRest, 1})
    ->Args({0, Dragging, 1})
    ->Args({30, AtRest, 1})
    ->Args({30, Dragging, 1})
    ->Args({30, AtRest, 0})
    ->Args({30, Dragging, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
