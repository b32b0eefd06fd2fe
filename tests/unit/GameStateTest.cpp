// Saved progress and settings: defaults, parsing of stored values, and each notification writing at once.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "game/state/GameDataMgr.h"
#include "game/state/GameSettingMgr.h"

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

namespace {
// GoogleTest builds a new fixture for each test, so nothing one test stores reaches the next.
// Within a test, a second GameDataMgr or GameSettingMgr built over the same rt plays the part of
// the next start of the game: it knows only what the first one wrote to the store.
class GameStateTest : public ::testing::Test {
 protected:
  // The textures must be registered before a GameDataMgr is built, because its constructor already
  // looks up the current background. Each texture carries its own name so that a test can tell
  // which one was picked.
  void SetUp() override {
    for (const char* name : {"bg1", "bg2", "bg3"}) {
      auto t = std::make_shared<Texture>();
      t->name = name;
      rt.Content().Add<Texture>(std::string("BG/") + name, t);
    }
  }
  Runtime rt{3};
};
}  // namespace

TEST_F(GameStateTest, FreshInstallDefaults) {
  GameDataMgr data(rt);
  EXPECT_EQ(data.m_Number_Level_Now, 0);
  EXPECT_EQ(data.m_Number_Coin, 0);
  EXPECT_EQ(data.m_Number_Magnet + data.m_Number_TimeFrezze + data.m_Number_Hand_Direction, 0);
  EXPECT_EQ(data.m_Name_BG_now, "bg1");
  EXPECT_EQ(data.m_Name_BG_Active, (std::vector<std::string>{"bg1"}));
  ASSERT_TRUE(data.m_Background_Now);
  EXPECT_EQ(data.m_Background_Now->name, "bg1");
  // Unlike GameDataMgr, which loads in its constructor, the settings are checked only after
  // Func_Start, which also passes them on to the clock and the audio.
  GameSettingMgr settings(rt);
  settings.Func_Start();
  EXPECT_EQ(rt.AppClock().targetFrameRate, 60);
  EXPECT_EQ(rt.Audio().MasterVolume(), 1.0f);
  EXPECT_TRUE(settings._isMusicOn && settings._isVibration && settings._isTutorialStart);
  EXPECT_FALSE(settings._isRated);
}

TEST_F(GameStateTest, UnlockedListParsingAndJoining) {
  // Splitting at the commas gives " bg1", " ", "bg2" and an empty end; names are trimmed and blank
  // ones dropped, which leaves two.
  rt.AppStore().SetString(GameDataMgr::Key_Data_BG_Active, " bg1, ,bg2,");
  GameDataMgr data(rt);
  EXPECT_EQ(data.m_Name_BG_Active, (std::vector<std::string>{"bg1", "bg2"}));
  // Unlocking writes the whole list again from the parsed names, so the stray spaces and commas
  // leave the store too.
  data.Event_Unlock_BG("bg3");
  EXPECT_EQ(rt.AppStore().GetString(GameDataMgr::Key_Data_BG_Active, ""), "bg1,bg2,bg3");
}

TEST_F(GameStateTest, NotificationsPersistThroughTheModelsOwnHandlers) {
  GameDataMgr data(rt);
  // The field and the notified value differ on purpose, 10 against 150, to show which of the two
  // the handler touches.
  data.m_Number_Coin = 10;
  data.Event_Coin_Change.Invoke(150);
  EXPECT_EQ(rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Now, 0), 150);
  EXPECT_EQ(data.m_Number_Coin, 10) << "the handler stores; the caller owns the field";
  // Magnets differ from coins: here the handler sets the field as well as the store.
  data.Event_Magnet_Change.Invoke(4);
  EXPECT_EQ(data.m_Number_Magnet, 4);
  EXPECT_EQ(rt.AppStore().GetInt(GameDataMgr::Key_Data_Magnet_Number, 0), 4);
  data.Event_Level_Complete.Invoke();
  data.Event_Level_Complete.Invoke();
  EXPECT_EQ(rt.AppStore().GetInt(GameDataMgr::Key_Data_Game_Level, 0), 2);
  // Later handlers see the model already updated.
  std::string seen;
  // Handlers run in the order they were added, and the model adds its own while it is constructed,
  // so this one finds the new background in place.
  data.Event_BG_Change.AddUnowned([&](const std::string&) { seen = data.m_Background_Now->name; });
  // The spaces are trimmed for the texture lookup only; the stored string keeps them.
  data.Event_BG_Change.Invoke("  bg2 ");
  EXPECT_EQ(seen, "bg2");
  EXPECT_EQ(rt.AppStore().GetString(GameDataMgr::Key_Data_BG_Now, ""), "  bg2 ")
      << "stored exactly as passed";
  data.Event_BG_Change.Invoke("nope");
  EXPECT_EQ(data.m_Background_Now->name, "bg2") << "an unknown name keeps the texture";
}

TEST_F(GameStateTest, SavedCountsBelowZeroReadAsZeroWithOneLineEach) {
  const char* keys[] = {GameDataMgr::Key_Data_Game_Level, GameDataMgr::Key_Data_Coin_Now,
                        GameDataMgr::Key_Data_Magnet_Number, GameDataMgr::Key_Data_Direction_Number,
                        GameDataMgr::Key_Data_Time_Number};
  for (const char* key : keys) rt.AppStore().SetInt(key, -5);
  // Replaces the -5 just stored for coins, so the lowest int is covered along with an ordinary
  // negative.
  rt.AppStore().SetInt(GameDataMgr::Key_Data_Coin_Now, INT_MIN);
  std::vector<std::string> lines;
  Log::SetEcho(false);
  // Capture has to start before the constructor, where the counts are read and the lines are
  // logged. It is taken off again right after, so the log holds no pointer to this local vector.
  Log::SetCapture(&lines);
  GameDataMgr data(rt);
  Log::SetCapture(nullptr);
  Log::SetEcho(true);
  EXPECT_EQ(data.m_Number_Level_Now, 0);
  EXPECT_EQ(data.m_Number_Coin, 0);
  EXPECT_EQ(data.m_Number_Magnet, 0);
  EXPECT_EQ(data.m_Number_Hand_Direction, 0);
  EXPECT_EQ(data.m_Number_TimeFrezze, 0);
  // Five lines in all, and each key named in exactly one of them, means one line per damaged
  // count.
  ASSERT_EQ(lines.size(), 5u);
  for (const char* key : keys) {
    int mentions = 0;
    for (auto& line : lines) mentions += line.find(key) != std::string::npos;
    EXPECT_EQ(mentions, 1) << key;
  }
}

TEST_F(GameStateTest, TheHighestLevelAndBalanceStayAtTheTop) {
  rt.AppStore().SetInt(GameDataMgr::Key_Data_Game_Level, INT_MAX);
  GameDataMgr data(rt);
  // One more level would overflow a signed int, so the level stays where it is, in the field and
  // in the store.
  data.Event_Level_Complete.Invoke();
  EXPECT_EQ(data.m_Number_Level_Now, INT_MAX);
  EXPECT_EQ(rt.AppStore().GetInt(GameDataMgr::Key_Data_Game_Level, 0), INT_MAX);
  // The cast comes before the addition so that the sum is made in 64 bits and is still correct
  // when it is clamped.
  EXPECT_EQ(ClampToInt(int64_t(INT_MAX) + 55), INT_MAX);
  EXPECT_EQ(ClampToInt(int64_t(INT_MIN) - 1), INT_MIN);
}

// A won level's reward is owed from the win until its popup pays it; a game that ended in between pays it at
// the next start, once.
TEST_F(GameStateTest, AnOwedRewardIsPaidAtTheNextStartOnce) {
  rt.AppStore().SetInt(GameDataMgr::Key_Data_Coin_Now, 10);
  {
    GameDataMgr won(rt);
    won.Func_Hold_Reward(16);
    // A second hold replaces the first instead of adding to it: the next start has 10 + 48 = 58,
    // not 10 + 16 + 48 = 74.
    won.Func_Hold_Reward(48);  // tripled by a video before the game ended
  }
  {
    GameDataMgr next(rt);
    EXPECT_EQ(next.m_Number_Coin, 58);
    EXPECT_EQ(rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Now, 0), 58);
    EXPECT_FALSE(rt.AppStore().HasKey(GameDataMgr::Key_Data_Coin_Pending));
  }
  // A third start finds no owed reward left, so the balance stays at 58.
  EXPECT_EQ(GameDataMgr(rt).m_Number_Coin, 58);

  // Paid by the popup just before the game ended: nothing more to pay.
  {
    GameDataMgr won(rt);
    won.Func_Hold_Reward(6);
    won.m_Number_Coin += 6;
    // Announcing the new balance also settles the owed reward. Otherwise the next start would pay
    // the 6 again and show 70 instead of 64.
    won.Event_Coin_Change.Invoke(won.m_Number_Coin);
  }
  EXPECT_EQ(GameDataMgr(rt).m_Number_Coin, 64);

  // Near the top of the range the owed balance stops there.
  rt.AppStore().SetInt(GameDataMgr::Key_Data_Coin_Now, INT_MAX - 3);
  // The temporary manager is gone at the end of this statement, so the next line is a fresh start
  // that pays the reward.
  GameDataMgr(rt).Func_Hold_Reward(16);
  EXPECT_EQ(GameDataMgr(rt).m_Number_Coin, INT_MAX);
}

TEST_F(GameStateTest, BestStarsAreKeptPerLevelAndOnlyEverRaised) {
  // One digit per level, the first for level index 0: three stars, none, two.
  rt.AppStore().SetString(GameDataMgr::Key_Data_Stars, "302");
  {
    GameDataMgr data(rt);
    EXPECT_EQ(data.m_Stars, (std::vector<int>{3, 0, 2}));
    data.Func_Record_Stars(3, 1);  // the next level, won for the first time
    EXPECT_FALSE(data.m_Last_Stars_New_Best) << "a first win is no new best";
    data.Func_Record_Stars(2, 3);  // a replay that beats its record
    EXPECT_TRUE(data.m_Last_Stars_New_Best);
    data.Func_Record_Stars(0, 1);  // a replay that does worse keeps the record
    EXPECT_FALSE(data.m_Last_Stars_New_Best);
    // The list grows from four entries to seven, with zeros at 4 and 5: "3031" becomes "3031002".
    data.Func_Record_Stars(6, 2);  // levels skipped in between have no stars
    EXPECT_EQ(rt.AppStore().GetString(GameDataMgr::Key_Data_Stars, ""), "3031002");
    data.Func_Record_Stars(-1, 3);
    // Valid indices run from 0 to Max_Stars_Kept - 1, so this is the first one too high.
    data.Func_Record_Stars(GameDataMgr::Max_Stars_Kept, 3);
    EXPECT_EQ(rt.AppStore().GetString(GameDataMgr::Key_Data_Stars, ""), "3031002") << "out of the kept range";
  }
  GameDataMgr again(rt);
  EXPECT_EQ(again.Return_Stars(2), 3);
  EXPECT_EQ(again.Return_Stars(5), 0);
  EXPECT_EQ(again.Return_Stars(7), 0);
}

TEST_F(GameStateTest, DamagedStarsShowNoneAndCostNothingElse) {
  // In turn: a character that is no digit, a count above three, a separator, and one digit more
  // than is kept.
  for (const std::string& damaged : {std::string("3a1"), std::string("4"), std::string("3,2"),
                                     std::string(std::size_t(GameDataMgr::Max_Stars_Kept) + 1, '3')}) {
    Runtime fresh{3};
    fresh.AppStore().SetString(GameDataMgr::Key_Data_Stars, damaged);
    fresh.AppStore().SetInt(GameDataMgr::Key_Data_Game_Level, 5);
    fresh.AppStore().SetInt(GameDataMgr::Key_Data_Coin_Now, 40);
    // The log's count is shared by the whole process, so only its growth can be checked.
    const int warningsBefore = Log::WarningCount();
    GameDataMgr data(fresh);
    EXPECT_TRUE(data.m_Stars.empty()) << damaged.substr(0, 10);
    EXPECT_EQ(Log::WarningCount(), warningsBefore + 1) << "one line says what was dropped";
    EXPECT_EQ(data.m_Number_Level_Now, 5);
    EXPECT_EQ(data.m_Number_Coin, 40);
    // Starting from the emptied list, levels 0 to 4 are filled with zeros and the damaged string
    // is replaced.
    data.Func_Record_Stars(5, 2);
    EXPECT_EQ(fresh.AppStore().GetString(GameDataMgr::Key_Data_Stars, ""), "000002") << "written whole again";
  }
}

TEST_F(GameStateTest, SettingsReadOnlyExactlyOneAsOn) {
  rt.AppStore().SetInt(GameSettingMgr::Key_Setting_Music, 2);
  rt.AppStore().SetString(GameSettingMgr::Key_Setting_ReducedMotion, "yes");  // damaged: not a number
  // Set to true beforehand, so that finding it false later proves Func_Start wrote it.
  rt.AppClock().reducedMotion = true;
  GameSettingMgr settings(rt);
  settings.Func_Start();
  EXPECT_FALSE(settings._isMusicOn);
  EXPECT_FALSE(settings._isReducedMotion) << "a damaged value reads as the system's wish, none on a desktop";
  EXPECT_FALSE(rt.AppClock().reducedMotion);
  settings.Event_ReducedMotion(true);
  EXPECT_EQ(rt.AppStore().GetInt(GameSettingMgr::Key_Setting_ReducedMotion, 0), 1)
      << "written over with a sound one";
  EXPECT_TRUE(rt.AppClock().reducedMotion);
  EXPECT_EQ(rt.Audio().MasterVolume(), 0.0f);
  settings.Event_Music_Change.Invoke(true);
  EXPECT_EQ(rt.AppStore().GetInt(GameSettingMgr::Key_Setting_Music, 0), 1);
  EXPECT_EQ(rt.Audio().MasterVolume(), 1.0f);
  EXPECT_FALSE(settings._isMusicOn) << "the caller flips the flag";
  settings.Event_Tutorial_Done.Invoke();
  // A repeated notification must leave the tutorial done, not switch it back.
  settings.Event_Tutorial_Done.Invoke();
  EXPECT_FALSE(settings._isTutorialStart);
  // The fallback of 1 makes a key that was never written fail the check.
  EXPECT_EQ(rt.AppStore().GetInt(GameSettingMgr::Key_Seting_Tutorial, 1), 0);
  settings.Event_Rate_Complete.Invoke();
  GameSettingMgr again(rt);
  again.Func_Start();
  EXPECT_TRUE(again._isRated) << "rated for every later run";
}
