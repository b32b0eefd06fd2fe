// Recordings that prove themselves: check lines every 60 frames and at the end, a replay that stops at the
// first desync, and a session played with a real mouse in a window (on a virtual display) that replays
// headless with every check passing.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "CiEnvironment.h"
#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

// Every JSON line of a file, as far as it is written.
std::vector<json> JsonLines(const std::string& path) {
  std::vector<json> out;
  for (auto& line : SplitLines(ReadFile(path))) out.push_back(json::parse(line, nullptr, false));
  return out;
}

std::vector<json> OfCommand(const std::vector<json>& lines, const std::string& cmd) {
  std::vector<json> out;
  for (auto& l : lines)
    if (l.is_object() && l.value("cmd", "") == cmd) out.push_back(l);
  return out;
}

// Replays `record` headless (plus `extra` commands at its end) and returns the run.
RunResult Replay(const std::string& record, const std::vector<std::string>& options,
                 const std::vector<json>& extra, const TempDir& scratch) {
  const std::string script = scratch.File("replay.jsonl");
  {
    std::ofstream out(script, std::ios::trunc);
    // A game still writing the file may be in the middle of a line: only whole lines replay.
    const std::string text = ReadFile(record);
    out << text.substr(0, text.rfind('\n') + 1);
    for (auto& c : extra) out << c.dump() << "\n";
  }
  TempDir data;
  Launch launch;
  launch.args = {"--headless", "--data-dir", data.Path(), "--script", script};
  launch.args.insert(launch.args.end(), options.begin(), options.end());
  launch.timeoutSeconds = 120;
  return RunGame(launch);
}

// The check answers of a replay, each one also required to be ok.
int PassedChecks(const RunResult& r) {
  int checks = 0;
  for (auto& line : r.OutLines()) {
    json a = json::parse(line, nullptr, false);
    EXPECT_EQ(a.value("ok", false), true) << line;
    if (a.contains("digest")) ++checks;
  }
  return checks;
}

TEST(Record, ChecksEverySixtyFramesAndWhereTheRunEnds) {
  TempDir data, files;
  const std::string record = files.File("run.jsonl");
  Launch run;
  run.args = {"--headless", "--frames", "150", "--seed", "4", "--data-dir", data.Path(), "--record", record};
  RunResult r = RunGame(run);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  std::vector<json> checks = OfCommand(JsonLines(record), "check");
  std::vector<long long> frames;
  for (auto& c : checks) {
    frames.push_back(c.value("frame", -1LL));
    EXPECT_EQ(c.value("digest", "").size(), 16u) << c.dump();
  }
  EXPECT_EQ(frames, (std::vector<long long>{60, 120, 150}));
  ASSERT_FALSE(JsonLines(record).empty());
  EXPECT_EQ(JsonLines(record).back().value("cmd", ""), "check") << "the last line checks the end";

  // The same seed and no input: the replay passes all three.
  TempDir scratch;
  RunResult replay = Replay(record, {"--seed", "4"}, {}, scratch);
  ASSERT_EQ(replay.exitCode, 0) << replay.Describe();
  EXPECT_EQ(PassedChecks(replay), 3) << replay.Describe();
}

TEST(Record, ATamperedDigestStopsTheReplayWithStatusThree) {
  TempDir data, files, scratch;
  const std::string record = files.File("run.jsonl");
  Launch run;
  run.args = {"--headless", "--frames", "200", "--seed", "4", "--data-dir", data.Path(), "--record", record};
  ASSERT_EQ(RunGame(run).exitCode, 0);
  std::vector<json> lines = JsonLines(record);
  {
    std::ofstream out(record, std::ios::trunc);
    for (auto& l : lines) {
      if (l.value("cmd", "") == "check" && l.value("frame", 0) == 120) l["digest"] = "0123456789abcdef";
      out << l.dump() << "\n";
    }
  }
  RunResult replay = Replay(record, {"--seed", "4"}, {{{"cmd", "state"}}}, scratch);
  EXPECT_EQ(replay.exitCode, 3) << replay.Describe();
  auto out = replay.OutLines();
  ASSERT_FALSE(out.empty()) << replay.Describe();
  json last = json::parse(out.back(), nullptr, false);
  EXPECT_EQ(last.value("ok", true), false) << out.back();
  EXPECT_EQ(last.value("error", ""), "desync at frame 120") << out.back();
  EXPECT_EQ(last.value("frame", -1), 120) << "nothing runs after the desync";
  EXPECT_NE(replay.err.find("desync at frame 120"), std::string::npos) << replay.Describe();

  // In --drive the same mismatch is only an answer, and the game goes on.
  TempDir driveData;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(driveData, {"--seed", "4"})));
  json a = game.Send({{"cmd", "check"}, {"frame", 30}, {"digest", "0123456789abcdef"}});
  EXPECT_EQ(a.value("ok", true), false) << a.dump();
  EXPECT_EQ(a.value("error", ""), "desync at frame 30") << a.dump();
  EXPECT_EQ(State(game).value("frame", -1), 30) << "check ran the frames up to its own";
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Record, TheEscapeKeyAndAResizedScreenAreRecordedAndReplay) {
  TempDir data, files, scratch;
  const std::string record = files.File("run.jsonl");
  const std::vector<std::string> same = {"--seed",  "4",     "--screen",
                                         "540x960", "--set", "Key_Setting_Tutorial=0"};
  std::vector<std::string> args = same;
  args.insert(args.end(), {"--record", record});
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, args)));
  E2E_REQUIRE_SCREENS(game);
  json s = StepUntil(
      game,
      [](const json& st) { return ScreenActive(st, "Hud_Play") && st["hud"].value("panel", "") == "start"; },
      600);
  ASSERT_EQ(game.Send({{"cmd", "press"}, {"path", "Hud_Play/m_Play"}}).value("ok", false), true);
  Step(game, 60);

  const long long frame = State(game).value("frame", -1LL);
  ASSERT_EQ(game.Send({{"cmd", "key"}, {"key", "escape"}}), json({{"ok", true}}));
  EXPECT_EQ(State(game).value("frame", -1LL), frame) << "the key waits for the next frame";
  s = StepUntil(
      game, [](const json& st) { return ScreenActive(st, "Popup_Pause"); }, 60, 1);
  EXPECT_TRUE(ScreenActive(s, "Popup_Pause")) << "Escape pauses a level in play: " << s.dump();

  json before = game.Send({{"cmd", "find"}, {"name", "m_Btn_Play"}});
  ASSERT_EQ(game.Send({{"cmd", "resize"}, {"width", 720}, {"height", 1280}}), json({{"ok", true}}));
  Step(game, 2);
  json after = game.Send({{"cmd", "find"}, {"name", "m_Btn_Play"}});
  EXPECT_NE(before, after) << "the interface lays out on the new screen";
  Step(game, 30);
  json final = State(game);
  EXPECT_EQ(game.Quit(), 0);

  std::vector<json> lines = JsonLines(record);
  EXPECT_EQ(OfCommand(lines, "key").size(), 1u) << ReadFile(record);
  EXPECT_EQ(OfCommand(lines, "resize").size(), 1u) << ReadFile(record);
  RunResult replay = Replay(record, same, {{{"cmd", "state"}}}, scratch);
  ASSERT_EQ(replay.exitCode, 0) << replay.Describe();
  EXPECT_GE(PassedChecks(replay), 2) << replay.Describe();
  EXPECT_EQ(json::parse(replay.OutLines().back(), nullptr, false), final);
}

struct StopCase {
  const char* label;
  int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class StopSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsTheRunCleanlyWithAFinalCheck) {
  TempDir data, files, scratch;
  const std::string record = files.File("run.jsonl");
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--seed", "4", "--record", record})));
  Step(game, 70);
  // The game now waits for its next line; the signal must end that wait.
  EXPECT_EQ(game.Kill(GetParam().signal), 0) << game.Stderr();
  std::vector<json> lines = JsonLines(record);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().value("cmd", ""), "check") << lines.back().dump();
  EXPECT_EQ(lines.back().value("frame", -1), 70) << lines.back().dump();
  RunResult replay = Replay(record, {"--seed", "4"}, {}, scratch);
  EXPECT_EQ(replay.exitCode, 0) << replay.Describe();
  EXPECT_EQ(PassedChecks(replay), 2) << replay.Describe();
}

INSTANTIATE_TEST_SUITE_P(Table, StopSignal,
                         ::testing::Values(StopCase{"SIGTERM", SIGTERM}, StopCase{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.label); });

// In a window.

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A private X server for one test; gone with it.
class VirtualDisplay {
 public:
  bool Start(std::string& error) {
    Launch x;
    x.program = "Xvfb";
    // -displayfd 1: it picks a free display and writes its number on standard output once it serves.
    x.args = {"-displayfd", "1", "-screen", "0", "640x1024x24", "-nolisten", "tcp", "-noreset"};
    if (!server_.Start(x, error)) return false;
    std::string line;
    if (!server_.ReadLine(line, 30, error)) {
      error = "Xvfb did not start: " + error + "\n" + server_.Stderr();
      return false;
    }
    name_ = ":" + line;
    return true;
  }
  ~VirtualDisplay() { server_.Kill(SIGTERM); }
  const std::string& Name() const { return name_; }

 private:
  GameProcess server_;
  std::string name_;
};

constexpr int WinW = 270, WinH = 480;

class WindowSession {
 public:
  explicit WindowSession(const VirtualDisplay& display) : display_(display) {}

  // xdotool on the virtual display; its standard output.
  std::string Xdo(const std::vector<std::string>& args) {
    Launch l;
    l.program = "xdotool";
    l.args = args;
    l.env = {"DISPLAY=" + display_.Name()};
    l.timeoutSeconds = 30;
    RunResult r = RunGame(l);
    EXPECT_EQ(r.exitCode, 0) << "xdotool" << JoinArgs(args) << "\n" << r.Describe();
    return r.out;
  }
  static std::string JoinArgs(const std::vector<std::string>& args) {
    std::string s;
    for (auto& a : args) s += " " + a;
    return s;
  }
  // Window coordinates (y from the top) of a game screen point (y from the bottom).
  static std::vector<std::string> At(const std::string& window, const json& screen) {
    int x = int(std::lround(screen[0].get<double>())), y = int(std::lround(WinH - screen[1].get<double>()));
    return {"mousemove", "--window", window, std::to_string(x), std::to_string(y)};
  }

 private:
  const VirtualDisplay& display_;
};

// Waits until the recording holds a check at `frame` or later; false when the game ended or time ran out.
bool WaitForCheck(GameProcess& game, const std::string& record, long long frame, double seconds = 120) {
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    for (auto& c : OfCommand(JsonLines(record), "check"))
      if (c.value("frame", -1LL) >= frame) return true;
    if (!game.Running() || game.Wait(0) != -1) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

long long LastFrameOf(const std::string& record, const std::string& phase) {
  long long frame = -1;
  for (auto& t : OfCommand(JsonLines(record), "touch"))
    if (t.value("phase", "") == phase) frame = t.value("frame", -1LL);
  return frame;
}

TEST(WindowReplay, RealMouseInputInAWindowReplaysHeadlessWithEveryCheckPassing) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!OnPath(tool)) TRIVANE_NEEDS(std::string(tool) + " is not installed (scripts/deps.sh installs it)");
  VirtualDisplay display;
  std::string error;
  if (!display.Start(error)) TRIVANE_NEEDS("no virtual display: " + error);

  TempDir data, files, scratch;
  const std::string record = files.File("window.jsonl");
  const std::vector<std::string> same = {"--seed",   "7",
                                         "--screen", std::to_string(WinW) + "x" + std::to_string(WinH),
                                         "--set",    "Key_Setting_Tutorial=0"};
  Launch window;
  window.drive = false;
  window.args = {"--data-dir", data.Path(), "--record", record};
  window.args.insert(window.args.end(), same.begin(), same.end());
  // Under the address sanitizer the X and D-Bus libraries that SDL loads (and partly unloads) leave blocks
  // that the leak check cannot even name; every other run of the game still has its leaks checked.
  const char* asan = std::getenv("ASAN_OPTIONS");
  window.env = {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy",
                "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"};
  GameProcess game;
  ASSERT_TRUE(game.Start(window, error)) << error;
  WindowSession x(display);
  // What the window shows at a frame it already ran: its own recording, replayed headless up to there.
  auto seen = [&](const json& command) {
    RunResult r = Replay(record, same, {command}, scratch);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    auto out = r.OutLines();
    json last = out.empty() ? json() : json::parse(out.back(), nullptr, false);
    return last.is_object() ? last : json::object();
  };

  // Tap play where the start panel shows it, once the splash has handed over.
  json found = json::object();
  for (long long frame = 120; frame <= 1200 && found.value("objects", json::array()).empty(); frame += 120) {
    ASSERT_TRUE(WaitForCheck(game, record, frame)) << "the window stopped before frame " << frame << "\n"
                                                   << game.Stderr();
    found = seen({{"cmd", "find"}, {"name", "m_Play"}});
  }
  ASSERT_EQ(found.value("objects", json::array()).size(), 1u) << found.dump();
  const std::string windowId = SplitLines(x.Xdo({"search", "--sync", "--name", "^Trivane$"})).at(0);
  std::vector<std::string> tap = WindowSession::At(windowId, found["objects"][0]["screen"]);
  tap.insert(tap.end(), {"click", "1"});
  x.Xdo(tap);
  long long tapped = -1;
  for (int i = 0; i < 200 && tapped < 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tapped = LastFrameOf(record, "ended");
  }
  ASSERT_GT(tapped, 0) << "the click never reached the game:\n" << ReadFile(record);
  ASSERT_TRUE(WaitForCheck(game, record, tapped + 150)) << game.Stderr();  // items have landed

  // Drag the loose item nearest the middle of the screen onto an empty open tray.
  json s = seen({{"cmd", "state"}});
  ASSERT_TRUE(s.value("isPlay", false)) << "the tap on play did not start the level: " << s.dump();
  json item, tray;
  double best = 1e9;
  for (auto& it : s["items"]) {
    double dx = it["screen"][0].get<double>() - WinW / 2.0, dy = it["screen"][1].get<double>() - WinH / 2.0;
    bool loose = !it.value("onTray", true) && !it.value("held", true) && it["world"][1].get<double>() < 1.6;
    if (loose && dx * dx + dy * dy < best) best = dx * dx + dy * dy, item = it;
  }
  for (auto& t : s["trays"])
    if (tray.is_null() && t.value("open", false) && t.value("kind", "x").empty()) tray = t;
  ASSERT_TRUE(item.is_object() && tray.is_object()) << s.dump();
  std::vector<std::string> drag = WindowSession::At(windowId, item["screen"]);
  drag.insert(drag.end(), {"mousedown", "1"});
  for (int i = 1; i <= 8; ++i) {
    double t = i / 8.0;
    json p = json::array({item["screen"][0].get<double>() * (1 - t) + tray["screen"][0].get<double>() * t,
                          item["screen"][1].get<double>() * (1 - t) + tray["screen"][1].get<double>() * t});
    std::vector<std::string> move = WindowSession::At(windowId, p);
    drag.insert(drag.end(), {"sleep", "0.05"});
    drag.insert(drag.end(), move.begin(), move.end());
  }
  drag.insert(drag.end(), {"sleep", "0.05", "mouseup", "1"});
  x.Xdo(drag);
  long long dropped = -1;
  for (int i = 0; i < 100 && dropped <= tapped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dropped = LastFrameOf(record, "ended");
  }
  ASSERT_GT(dropped, tapped) << "the drag never reached the game:\n" << ReadFile(record);
  ASSERT_TRUE(WaitForCheck(game, record, dropped + 60)) << game.Stderr();

  EXPECT_EQ(game.Kill(SIGTERM), 0) << game.Stderr();
  std::vector<json> lines = JsonLines(record);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().value("cmd", ""), "check") << "the window's last line checks where it ended";

  RunResult replay = Replay(record, same, {{{"cmd", "state"}}}, scratch);
  ASSERT_EQ(replay.exitCode, 0) << replay.Describe();
  EXPECT_GE(PassedChecks(replay), 5) << replay.Describe();
  json end = json::parse(replay.OutLines().back(), nullptr, false);
  int placed = 0;
  for (auto& t : end.value("trays", json::array())) placed += t.value("have", 0);
  EXPECT_GE(placed, 1) << "the dragged item is on no tray: " << end.dump();
}

}  // namespace
}  // namespace TrivaneE2e
