// Saved progress across runs of the binary: --set, ordinary restarts, a game killed without warning, and
// disks that refuse to take what the game saves.
#include <signal.h>

#include <filesystem>

#include "DiskSupport.h"
#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

TEST(Persistence, SetValuesShowAndStayForTheNextRun) {
  TempDir data;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(
        game, HeadlessArgs(data, {"--set", "Key_Data_Game_Level=30", "--set", "Key_Data_Coin_Now=1000",
                                  "--set", "Key_Setting_Music=0", "--set", "Key_Setting_Tutorial=0"})));
    json s = State(game);
    EXPECT_EQ(s.value("level", -1), 30) << s.dump();
    EXPECT_EQ(s.value("coins", -1), 1000) << s.dump();
    EXPECT_EQ(s["settings"].value("music", true), false) << s.dump();
    EXPECT_EQ(s["settings"].value("tutorial", true), false) << s.dump();
    EXPECT_EQ(s["settings"].value("vibration", false), true) << "an untouched setting keeps its default";
    Step(game, 60);
    EXPECT_EQ(game.Quit(), 0);
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 2) + " without --set");
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
    json s = State(game);
    EXPECT_EQ(s.value("level", -1), 30) << s.dump();
    EXPECT_EQ(s.value("coins", -1), 1000) << s.dump();
    EXPECT_EQ(s["settings"].value("music", true), false) << s.dump();
    EXPECT_EQ(s["settings"].value("tutorial", true), false) << s.dump();
    EXPECT_EQ(game.Quit(), 0);
  }
}

TEST(Persistence, LaterSetOverridesAndFramesRunsKeepIt) {
  TempDir data;
  Launch first;
  first.args = {"--headless",          "--frames",  "30",
                "--data-dir",          data.Path(), "--set",
                "Key_Data_Coin_Now=5", "--set",     "Key_Data_Coin_Now=9"};
  RunResult r = RunGame(first);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  EXPECT_EQ(State(game).value("coins", -1), 9);
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Persistence, KillNineLosesNothingAlreadySet) {
  TempDir data;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(
        StartDriven(game, HeadlessArgs(data, {"--set", "Key_Data_Game_Level=12", "--set",
                                              "Key_Data_Coin_Now=345", "--set", "Key_Setting_Vibration=0"})));
    Step(game, 120);
    json s = State(game);
    ASSERT_EQ(s.value("coins", -1), 345) << s.dump();
    game.Kill(SIGKILL);
  }
  // The killed game's lock must not keep the folder from being used again.
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  json s = State(game);
  EXPECT_EQ(s.value("level", -1), 12) << s.dump() << "\n" << game.Stderr();
  EXPECT_EQ(s.value("coins", -1), 345) << s.dump();
  EXPECT_EQ(s["settings"].value("vibration", true), false) << s.dump();
  EXPECT_EQ(game.Quit(), 0);
}

json Press(GameProcess& game, const std::string& path) {
  return game.Send({{"cmd", "press"}, {"path", path}});
}

// From start-up through the first level's store button to the open background store.
void OpenStore(GameProcess& game) {
  json s = StepUntil(
      game,
      [](const json& st) {
        return ScreenActive(st, "Hud_Play") && st.value("hud", json::object()).value("panel", "") == "start";
      },
      600);
  ASSERT_TRUE(ScreenActive(s, "Hud_Play")) << s.dump();
  ASSERT_EQ(Press(game, "Hud_Play/m_Play").value("ok", false), true);
  Step(game, 60);
  ASSERT_EQ(Press(game, "Hud_Play/m_Btn_Shop").value("ok", false), true);
  s = StepUntil(
      game, [](const json& st) { return ScreenActive(st, "Hud_Store"); }, 120);
  ASSERT_TRUE(ScreenActive(s, "Hud_Store")) << s.dump();
  Step(game, 30);
}

bool Unlocked(const json& s, const std::string& name) {
  for (auto& e : s.value("store", json::array()))
    if (e.value("name", "") == name) return e.value("unlocked", false);
  return false;
}

// The last line the game wrote to standard error: the reason a run did not end well.
std::string LastLine(const std::string& text) {
  auto lines = SplitLines(text);
  return lines.empty() ? std::string() : lines.back();
}

TEST(SaveFailures, ReadOnlyDatabaseIsReportedAndNothingPassesForSaved) {
  TempDir data;
  Launch first;
  first.args = {"--headless",
                "--frames",
                "5",
                "--data-dir",
                data.Path(),
                "--set",
                "Key_Data_Coin_Now=1000",
                "--set",
                "Key_Setting_Tutorial=0"};
  ASSERT_EQ(RunGame(first).exitCode, 0);
  {
    ReadOnlyPath readOnly(data.File("trivane.db"));
    E2E_SKIP_IF(readOnly.Unavailable());

    // A plain run that meant to save something ends in failure, with one line saying why.
    Launch plain;
    plain.args = {"--headless", "--frames", "30", "--data-dir", data.Path()};
    RunResult frames = RunGame(plain);
    EXPECT_EQ(frames.exitCode, 1) << frames.Describe();
    EXPECT_EQ(LastLine(frames.err).rfind("trivane: progress could not be saved", 0), 0u) << frames.Describe();

    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
    json s = State(game);
    int warnings = 0;
    for (auto& line : SplitLines(game.Stderr()))
      warnings += line.find("warning: saved data " + data.File("trivane.db") + " is read-only") == 0;
    EXPECT_EQ(warnings, 1) << "the start says so once:\n" << game.Stderr();
    EXPECT_EQ(s.value("coins", -1), 1000) << "reading still works";

    ASSERT_NO_FATAL_FAILURE(OpenStore(game));
    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);
    s = State(game);
    EXPECT_EQ(s.value("coins", -1), 500) << "play goes on with the new balance";
    EXPECT_EQ(s.value("saved", true), false) << s.dump();
    EXPECT_EQ(s.value("saveError", ""), "the saved data is read-only") << s.dump();

    json quit = game.Send({{"cmd", "quit"}});
    EXPECT_EQ(quit.value("ok", true), false) << quit.dump();
    EXPECT_NE(quit.value("error", "").find("read-only"), std::string::npos) << quit.dump();
    EXPECT_EQ(game.Wait(10), 1);
    EXPECT_EQ(LastLine(game.Stderr()).rfind("trivane: progress could not be saved", 0), 0u) << game.Stderr();
  }
  // What was reported unsaved is indeed not there; the game still starts as before.
  GameProcess again;
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data)));
  json s = State(again);
  EXPECT_EQ(s.value("coins", -1), 1000) << s.dump();
  EXPECT_FALSE(Unlocked(s, "bg2")) << s.dump();
  EXPECT_EQ(s.value("saved", false), true) << s.dump();
  EXPECT_FALSE(s.contains("saveError")) << s.dump();
  EXPECT_EQ(again.Quit(), 0);
}

TEST(SaveFailures, FullDiskKeepsProgressWaitingUntilThereIsRoomAgain) {
  TempDir root;
  std::string mount = root.File("disk");
  std::filesystem::create_directory(mount);
  SmallDisk disk(mount);
  E2E_SKIP_IF(disk.Unavailable());
  std::string data = mount + "/data";
  std::vector<std::string> args{"--headless", "--seed", "1", "--data-dir", data};
  {
    GameProcess game;
    std::vector<std::string> first = args;
    first.insert(first.end(), {"--set", "Key_Data_Coin_Now=1000", "--set", "Key_Setting_Tutorial=0"});
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, first));
    ASSERT_NO_FATAL_FAILURE(OpenStore(game));
    ASSERT_TRUE(disk.Fill());
    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);
    json s = State(game);
    EXPECT_EQ(s.value("saved", true), false) << s.dump();
    EXPECT_EQ(s.value("saveError", ""), "the disk is full") << s.dump();
    Step(game, 60);
    EXPECT_EQ(State(game).value("saved", true), false) << "still full";

    // Room again: within a few seconds of play what waited is written, without any further change.
    disk.Free();
    s = StepUntil(
        game, [](const json& st) { return st.value("saved", false); }, 4 * 60);
    EXPECT_EQ(s.value("saved", false), true) << s.dump();
    EXPECT_FALSE(s.contains("saveError")) << s.dump();
    EXPECT_EQ(game.Quit(), 0);
  }
  {
    // Still full at the end: quit says so and fails.
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, args));
    ASSERT_NO_FATAL_FAILURE(OpenStore(game));
    ASSERT_TRUE(disk.Fill());
    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);  // applies the bought background
    EXPECT_EQ(State(game).value("background", ""), "bg2");
    json quit = game.Send({{"cmd", "quit"}});
    EXPECT_EQ(quit.value("ok", true), false) << quit.dump();
    EXPECT_NE(quit.value("error", "").find("the disk is full"), std::string::npos) << quit.dump();
    EXPECT_EQ(game.Wait(10), 1);
    EXPECT_EQ(LastLine(game.Stderr()).rfind("trivane: progress could not be saved", 0), 0u) << game.Stderr();
    disk.Free();
  }
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, args));
  json s = State(game);
  EXPECT_EQ(s.value("coins", -1), 500) << s.dump();
  EXPECT_TRUE(Unlocked(s, "bg2")) << "the purchase written once there was room stays";
  EXPECT_EQ(s.value("background", ""), "bg1") << "the change reported unsaved is not there";
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
}  // namespace TrivaneE2e
