// Saved progress across runs of the binary: --set, ordinary restarts and a game killed without warning.
#include <signal.h>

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

}  // namespace
}  // namespace TrivaneE2e
