// Frame cost of the real game on the offscreen renderer: the main scene with a level in play, items falling
// and at rest, at 540x960.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Driver.h"
#include "app/Session.h"
#include "game/state/GameMgr.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/SceneRenderer.h"

namespace {

using namespace Ostrel;
using Clock = std::chrono::steady_clock;

// Processor time of every thread of the process (the rasteriser's included), in milliseconds.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// A headless run of the game drawn by a renderer of its own, so the draw calls can be read.
struct Game {
  std::string folder;
  std::unique_ptr<Trivane::App::Session> session;
  std::unique_ptr<Engine::Renderer> renderer;
  std::unique_ptr<Engine::SceneRenderer> scene;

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
    o.sets = {{"Key_Data_Game_Level", std::to_string(level)}};
    session = std::make_unique<Trivane::App::Session>(o);
    if (!session->Start(error)) return false;
    renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
    if (!renderer) return false;
    scene = std::make_unique<Engine::SceneRenderer>(*renderer);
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
    scene->Render(session->Rt());
    renderer->Finish();
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  }
};

// state.range(0): the level; state.range(1): 1 while a fresh wave falls (the level restarts every two seconds
// of game time), 0 once its items rest.
void RenderGameFrame(benchmark::State& state) {
  Game g;
  std::string error;
  if (!g.Start(static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(("the game does not start: " + error).c_str());
    return;
  }
  const bool falling = state.range(1) != 0;
  for (int i = 0; i < (falling ? 30 : 400); ++i) g.Frame();
  double renderMs = 0;
  int frames = 0, sinceStart = 0;
  const double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    if (falling && ++sinceStart == 120) {
      state.PauseTiming();
      sinceStart = 0;
      if (Trivane::GameMgr* game = Trivane::GameMgr::Instance()) game->Play_Start();
      state.ResumeTiming();
    }
    renderMs += g.Frame();
    ++frames;
  }
  state.counters["render_ms"] = frames ? renderMs / frames : 0;
  // Work of all threads per frame: what a machine with fewer cores would have to spread over them.
  state.counters["cpu_ms"] = frames ? (ProcessCpuMs() - cpuStart) / frames : 0;
  state.counters["draw_calls"] = g.scene->DrawCalls();
  state.counters["samples"] = g.renderer->Samples();
}
BENCHMARK(RenderGameFrame)
    ->ArgNames({"level", "falling"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({30, 1})
    ->Args({30, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
