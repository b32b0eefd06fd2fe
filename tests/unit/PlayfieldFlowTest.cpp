// Whole levels played through the touch input: waves, wins, coins, the saved level and the rate countdown.
#include "PlayfieldTestFixture.h"

namespace PlayfieldTesting {
namespace {

// Plays whole levels with a simulated finger and checks what a win leaves behind in the coins,
// HUD, sounds, popups and store. Each test builds a game, sets up any stored values, then calls
// PlayOneLevel, which starts the level and lets the finger play until it finishes or runs out of
// frames. Stored values have to be set after Build and before the first level start, because the
// rate countdown is read there. Results are then read from the game objects, the log and the fake
// store.
class PlayfieldFlow : public PlayfieldFixture {
 public:
  struct Result {
    int turns = 0;
    int frames = 0;
  };
  Result PlayOneLevel(int maxSeconds) {
    StartLevel();
    Result r;
    // The turns are counted before play because the list is empty once the level is won, and the
    // tests derive the expected coins and waves from this count.
    r.turns = int(Play().m_Level_List_Items.size());
    Finger finger(*this);
    // The limit is in frames at 60 a second, so 120 seconds allows 7200 frames. A level that runs
    // out of them shows up as isPlay still being true.
    r.frames = finger.PlayLevel(60 * maxSeconds);
    return r;
  }
  int OpenedScreens(const std::string& key) {
    int n = 0;
    for (auto& s : popups->Screens())
      if (s.first == key && s.second && s.second->ActiveSelf()) ++n;
    return n;
  }
};

TEST_F(PlayfieldFlow, AFingerWinsTheFirstLevel) {
  Build();
  Result r = PlayOneLevel(120);
  ASSERT_EQ(r.turns, 4);
  EXPECT_FALSE(game->isPlay);
  EXPECT_FALSE(game->isCountTime);
  EXPECT_EQ(game->m_Number_Earn_Coin, 2 * r.turns);
  EXPECT_EQ(hud->coinRewards, r.turns);
  EXPECT_EQ(rt->AppStore().GetInt(GameDataMgr::Key_Data_Game_Level, 0), 1);
  EXPECT_EQ(game->_gameDataMgr->m_Number_Level_Now, 1);
  EXPECT_EQ(audio->Count("win"), 1);
  int chimes = 0;  // trays closed in a quick run chime higher
  for (const char* c : {"success", "success+1", "success+2", "success+3", "success+4"})
    chimes += audio->Count(c);
  EXPECT_EQ(chimes, r.turns);
  // A fresh install's first win shows the level-complete popup and counts down to the rate prompt.
  EXPECT_EQ(OpenedScreens(PopupMgr::Key_Pop_Up_Complete), 1);
  EXPECT_EQ(OpenedScreens(PopupMgr::Key_Pop_Up_Rate), 0);
  EXPECT_EQ(rt->AppStore().GetInt(GamePlayMgr::Key_Number_Played, 0), 1);
  EXPECT_TRUE(Play().m_Level_List_Items.empty());
  EXPECT_TRUE(Spawner().m_listNowMatch.empty());
}

TEST_F(PlayfieldFlow, AFingerWinsACappedLevelWaveAfterWave) {
  Build({.seed = 5, .level = 30});
  const int initsBefore = hud->inits;
  Result r = PlayOneLevel(600);
  EXPECT_GE(r.turns, 17);
  EXPECT_LE(r.turns, 51);
  EXPECT_FALSE(game->isPlay) << "unfinished after " << r.frames << " frames";
  EXPECT_EQ(game->m_Number_Earn_Coin, 2 * r.turns);
  EXPECT_EQ(rt->AppStore().GetInt(GameDataMgr::Key_Data_Game_Level, 0), 31);
  const int waves = (r.turns + 3) / 4;
  EXPECT_EQ(audio->Count("win"), waves);
  EXPECT_EQ(hud->inits - initsBefore, waves - 1) << "the HUD gets a fresh clock with every later wave";
  EXPECT_EQ(CountLog("Continue") + CountLog("Show Ads"), waves - 1);
  // "Continue" and "Show Ads" alternate from the first change of wave.
  std::vector<std::string> changes;
  for (const std::string& line : log)
    if (line == "Continue" || line == "Show Ads") changes.push_back(line);
  for (std::size_t i = 0; i < changes.size(); ++i)
    EXPECT_EQ(changes[i], i % 2 == 0 ? "Continue" : "Show Ads") << i;
  EXPECT_EQ(Row().m_litTray_Instatiate.size(), 4u);
}

TEST_F(PlayfieldFlow, TheSecondWinAsksForARatingThenCountsFiveMore) {
  Build();
  rt->AppStore().SetInt(GamePlayMgr::Key_Number_Played, 1);
  PlayOneLevel(120);
  ASSERT_FALSE(game->isPlay);
  EXPECT_EQ(CountLog("Ahihi"), 1);
  EXPECT_EQ(OpenedScreens(PopupMgr::Key_Pop_Up_Rate), 1);
  EXPECT_EQ(OpenedScreens(PopupMgr::Key_Pop_Up_Complete), 0);
  EXPECT_EQ(rt->AppStore().GetInt(GamePlayMgr::Key_Number_Played, 0), 5);
  // The next level is played on the same playfield, fitted once.
  const Vec3 corner = Layout().top_Right;
  const float wallY = Layout().m_Col_Top->Position().y;
  Result next = PlayOneLevel(120);
  EXPECT_EQ(next.turns, 6);
  EXPECT_FALSE(game->isPlay);
  EXPECT_EQ(Layout().top_Right, corner);
  EXPECT_EQ(Layout().m_Col_Top->Position().y, wallY);
  EXPECT_EQ(rt->AppStore().GetInt(GamePlayMgr::Key_Number_Played, 0), 4);
  EXPECT_EQ(rt->AppStore().GetInt(GameDataMgr::Key_Data_Game_Level, 0), 2);
}

// A rated player is not asked again, and a game with no store page to open has nothing to ask for.
TEST_F(PlayfieldFlow, NoRatingIsAskedOfARatedPlayerOrWithoutAStorePage) {
  for (bool rated : {true, false}) {
    SCOPED_TRACE(rated ? "rated" : "no store page");
    log.clear();
    Build({.storePage = rated ? "https://store.example.com/apps/trivane" : ""});
    game->_gameSettingMgr->_isRated = rated;
    rt->AppStore().SetInt(GamePlayMgr::Key_Number_Played, 0);  // read at the first level start
    PlayOneLevel(120);
    EXPECT_EQ(CountLog("Ahihi"), 0);
    EXPECT_EQ(OpenedScreens(PopupMgr::Key_Pop_Up_Rate), 0);
    EXPECT_EQ(OpenedScreens(PopupMgr::Key_Pop_Up_Complete), 1);
    EXPECT_EQ(rt->AppStore().GetInt(GamePlayMgr::Key_Number_Played, 99), -1);
  }
}

TEST_F(PlayfieldFlow, PlayRunsWithoutAPopupManager) {
  Build({.popups = false});
  int misses = 0;
  for (const std::string& line : log) misses += line.find("PopupMgr == null.") != std::string::npos ? 1 : 0;
  EXPECT_GE(misses, 1) << "start-up looks for the splash screen";
  Result r = PlayOneLevel(120);
  EXPECT_FALSE(game->isPlay);
  EXPECT_EQ(game->m_Number_Earn_Coin, 2 * r.turns);
}

}  // namespace
}  // namespace PlayfieldTesting
