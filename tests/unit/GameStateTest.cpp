// Saved progress and settings: defaults, parsing of stored values, and each notification writing at once.
#include <gtest/gtest.h>

#include <memory>

#include "game/state/GameDataMgr.h"
#include "game/state/GameSettingMgr.h"
#include "engine/Runtime.h"

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

namespace {
class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"bg1", "bg2", "bg3"}) {
      auto t = std::make_shared<Texture>();
      t->name = name;
      rt.resources.Add<Texture>(std::string("BG/") + name, t);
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
  GameSettingMgr settings(rt);
  settings.Func_Start();
  EXPECT_EQ(rt.time.targetFrameRate, 60);
  EXPECT_EQ(rt.audio->MasterVolume(), 1.0f);
  EXPECT_TRUE(settings._isMusicOn && settings._isVibration && settings._isTutorialStart);
  EXPECT_FALSE(settings._isRated);
}

TEST_F(GameStateTest, UnlockedListParsingAndJoining) {
  rt.store.SetString(GameDataMgr::Key_Data_BG_Active, " bg1, ,bg2,");
  GameDataMgr data(rt);
  EXPECT_EQ(data.m_Name_BG_Active, (std::vector<std::string>{"bg1", "bg2"}));
  data.Event_Unlock_BG("bg3");
  EXPECT_EQ(rt.store.GetString(GameDataMgr::Key_Data_BG_Active, ""), "bg1,bg2,bg3");
}

TEST_F(GameStateTest, NotificationsPersistThroughTheModelsOwnHandlers) {
  GameDataMgr data(rt);
  data.m_Number_Coin = 10;
  data.Event_Coin_Change.Invoke(150);
  EXPECT_EQ(rt.store.GetInt(GameDataMgr::Key_Data_Coin_Now, 0), 150);
  EXPECT_EQ(data.m_Number_Coin, 10) << "the handler stores; the caller owns the field";
  data.Event_Magnet_Change.Invoke(4);
  EXPECT_EQ(data.m_Number_Magnet, 4);
  EXPECT_EQ(rt.store.GetInt(GameDataMgr::Key_Data_Magnet_Number, 0), 4);
  data.Event_Level_Complete.Invoke();
  data.Event_Level_Complete.Invoke();
  EXPECT_EQ(rt.store.GetInt(GameDataMgr::Key_Data_Game_Level, 0), 2);
  // Later handlers see the model already updated.
  std::string seen;
  data.Event_BG_Change.Add([&](const std::string&) { seen = data.m_Background_Now->name; });
  data.Event_BG_Change.Invoke("  bg2 ");
  EXPECT_EQ(seen, "bg2");
  EXPECT_EQ(rt.store.GetString(GameDataMgr::Key_Data_BG_Now, ""), "  bg2 ") << "stored exactly as passed";
  data.Event_BG_Change.Invoke("nope");
  EXPECT_EQ(data.m_Background_Now->name, "bg2") << "an unknown name keeps the texture";
}

TEST_F(GameStateTest, SettingsReadOnlyExactlyOneAsOn) {
  rt.store.SetInt(GameSettingMgr::Key_Setting_Music, 2);
  GameSettingMgr settings(rt);
  settings.Func_Start();
  EXPECT_FALSE(settings._isMusicOn);
  EXPECT_EQ(rt.audio->MasterVolume(), 0.0f);
  settings.Event_Music_Change.Invoke(true);
  EXPECT_EQ(rt.store.GetInt(GameSettingMgr::Key_Setting_Music, 0), 1);
  EXPECT_EQ(rt.audio->MasterVolume(), 1.0f);
  EXPECT_FALSE(settings._isMusicOn) << "the caller flips the flag";
  settings.Event_Tutorial_Done.Invoke();
  settings.Event_Tutorial_Done.Invoke();
  EXPECT_FALSE(settings._isTutorialStart);
  EXPECT_EQ(rt.store.GetInt(GameSettingMgr::Key_Seting_Tutorial, 1), 0);
  settings.Event_Rate_Complete.Invoke();
  GameSettingMgr again(rt);
  again.Func_Start();
  EXPECT_TRUE(again._isRated) << "rated for every later run";
}
