// Start-up and memory of the real binary, run as a player runs it: the time from starting it to its first
// frame and its peak resident memory headless, offscreen and (with a display) windowed, offscreen memory
// while a level plays, and headless memory over fifty bot levels.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A fresh folder under /tmp, removed with everything in it when this goes.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/trivane-bench-XXXXXX";
    if (::mkdtemp(pattern)) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The game as a child process: its standard input and output are pipes, its errors go nowhere.
class Game {
 public:
  // cache: the XDG cache folder the game (and the graphics driver) keeps what it made in.
  bool Start(std::vector<std::string> args, const std::string& cache) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), TRIVANE_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CACHE_HOME=" + cache, "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0)
        env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    started_ = Clock::now();
    bool ok = posix_spawn(&pid_, TRIVANE_BINARY, &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toGame_ = ::fdopen(in[1], "w");
    fromGame_ = ::fdopen(out[0], "r");
    if (!ok) pid_ = -1;
    return ok && toGame_ && fromGame_;
  }
  ~Game() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (toGame_) std::fclose(toGame_);
    if (fromGame_) std::fclose(fromGame_);
  }

  // Sends one driver command and returns its answer line (empty when the game is gone).
  std::string Ask(const std::string& command) {
    std::fputs((command + "\n").c_str(), toGame_);
    std::fflush(toGame_);
    return Line();
  }
  std::string Line() {
    char buffer[1 << 16];
    return std::fgets(buffer, sizeof buffer, fromGame_) ? std::string(buffer) : std::string();
  }
  double SecondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
  // Resident memory in MB from /proc while the game runs: now (VmRSS) or at its peak so far (VmHWM). The
  // peak that wait4 reports would not do: it counts this process's memory, which the child shared until exec.
  double ResidentMb(const char* field = "VmRSS:") const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
  }
  double PeakMb() const { return ResidentMb("VmHWM:"); }
  // Waits for the exit; its exit status. cpuMs gets the processor time it used, which a busy machine does
  // not stretch the way it stretches wall time.
  int Wait(double* cpuMs = nullptr) {
    int status = 0;
    rusage usage{};
    if (pid_ <= 0 || ::wait4(pid_, &status, 0, &usage) != pid_) return -1;
    pid_ = -1;
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    if (cpuMs) *cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* toGame_ = nullptr;
  FILE* fromGame_ = nullptr;
  Clock::time_point started_;
};

// From starting the game in a mode to its first frame, and its peak memory by then. Headless and offscreen
// runs are timed from start to exit with --frames 1 (the exit waits for the frame's pixels); a window is
// timed to the answer of a driven first frame, which the window has shown by then. The memory comes from a
// driven run, read just before it quits. warm: the cache folder already holds what an earlier run made, as it
// does at every start but a player's first.
void FirstFrame(benchmark::State& state, const std::vector<std::string>& mode, bool warm) {
  Scratch scratch;
  const std::string cache = scratch / "cache";
  const bool window = mode.empty();
  int run = 0;
  auto args = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = mode;
    a.insert(a.end(), {"--seed", "1", "--data-dir", scratch / ("data" + std::to_string(run++))});
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  // A driven first frame: its time and the peak memory then.
  auto driven = [&](const std::string& runCache, double& seconds, double& peak) {
    Game game;
    if (!game.Start(args({"--drive"}), runCache) || game.Ask(R"({"cmd":"step","frames":1})").empty())
      return false;
    seconds = game.SecondsSinceStart();
    peak = game.PeakMb();
    game.Ask(R"({"cmd":"quit"})");
    return game.Wait() == 0;
  };
  double seconds = 0, peak = 0, total = 0, cpu = 0, cpuTotal = 0;
  if (warm && !driven(cache, seconds, peak)) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state) {
    const std::string runCache = warm ? cache : scratch / ("cold" + std::to_string(run));
    bool ok;
    if (window) {
      ok = driven(runCache, seconds, peak);
    } else {
      Game game;
      ok = game.Start(args({"--frames", "1"}), runCache) && game.Wait(&cpu) == 0;
      seconds = game.SecondsSinceStart();
      cpuTotal += cpu;
    }
    if (!ok) {
      state.SkipWithError("the game did not start, draw its first frame or exit cleanly");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  if (!window && !driven(warm ? cache : scratch / "cold-memory", seconds, peak)) {
    state.SkipWithError("the game did not start");
    return;
  }
  state.counters["first_frame_ms"] = 1000.0 * total / double(state.iterations());
  if (!window) state.counters["cpu_ms"] = cpuTotal / double(state.iterations());
  state.counters["peak_rss_mb"] = peak;
}

void StartupHeadless(benchmark::State& state) { FirstFrame(state, {"--headless"}, true); }
void StartupOffscreen(benchmark::State& state) { FirstFrame(state, {"--offscreen"}, true); }
void StartupOffscreenCold(benchmark::State& state) { FirstFrame(state, {"--offscreen"}, false); }
void StartupWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (scripts/bench.sh starts Xvfb when it is installed)");
    return;
  }
  FirstFrame(state, {}, true);
}

BENCHMARK(StartupHeadless)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartupOffscreen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartupOffscreenCold)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartupWindow)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Offscreen at the window's size: the splash, the start screen, then the first level's first seconds of play,
// with the cache an earlier start filled.
void OffscreenPlayMemory(benchmark::State& state) {
  Scratch scratch;
  Game first;
  if (!first.Start({"--offscreen", "--frames", "1", "--data-dir", scratch / "first"}, scratch / "cache") ||
      first.Wait() != 0) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state) {
    Game game;
    if (!game.Start({"--offscreen", "--drive", "--seed", "1", "--set", "Key_Setting_Tutorial=0", "--data-dir",
                     scratch / "data"},
                    scratch / "cache")) {
      state.SkipWithError("the game did not start");
      return;
    }
    game.Ask(R"({"cmd":"step","frames":180})");
    if (game.Ask(R"({"cmd":"press","path":"Hud_Play/m_Play"})").find("\"ok\":true") == std::string::npos) {
      state.SkipWithError("the play button could not be pressed");
      return;
    }
    game.Ask(R"({"cmd":"step","frames":300})");
    const double peak = game.PeakMb();
    game.Ask(R"({"cmd":"quit"})");
    if (game.Wait() != 0) {
      state.SkipWithError("the game did not quit cleanly");
      return;
    }
    state.counters["peak_rss_mb"] = peak;
  }
}
BENCHMARK(OffscreenPlayMemory)->Iterations(1)->Unit(benchmark::kSecond);

// The bot plays fifty levels headless: peak memory, and how much the resident memory grew from the fifth
// level to the forty-ninth (flat when nothing piles up from level to level; after the last the game may be
// gone).
void HeadlessFiftyLevelsMemory(benchmark::State& state) {
  Scratch scratch;
  for (auto _ : state) {
    Game game;
    if (!game.Start({"--headless", "--bot", "--levels", "50", "--seed", "21", "--data-dir", scratch / "data"},
                    scratch / "cache")) {
      state.SkipWithError("the game did not start");
      return;
    }
    int levels = 0;
    double afterFive = 0, atEnd = 0, peak = 0;
    while (!game.Line().empty()) {
      ++levels;
      // Read at each level's line, while the game goes on; after the last one it may already be gone.
      peak = std::max(peak, game.PeakMb());
      if (levels == 5) afterFive = game.ResidentMb();
      if (levels == 49) atEnd = game.ResidentMb();
    }
    if (game.Wait() != 0 || levels != 50) {
      state.SkipWithError("the bot did not finish fifty levels");
      return;
    }
    state.counters["peak_rss_mb"] = peak;
    state.counters["growth_mb"] = atEnd - afterFive;
  }
}
BENCHMARK(HeadlessFiftyLevelsMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
