// The background store: statuses on a fresh install, buying for 500 only with enough coins, applying a
// background everywhere, free coins for a video, and the fallback for a saved background that is not valid.
#include <gtest/gtest.h>

#include <string>

#include "ScreensFixture.h"

using namespace ScreensTesting;

namespace {

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper: the
// calling test goes on. The 20 frames give the store time to open after the tap.
void OpenStore(ScreensScene& s) {
  s.ToPlaying();
  s.Tap("Hud_Play/m_Btn_Shop");
  s.Frames(20);
  ASSERT_TRUE(s.Active("Hud_Store"));
}

std::string Status(ScreensScene& s, const std::string& name) {
  GameObject* entry = s.Get("Hud_Store/" + name);
  Text* label = entry ? HUD_Store::Return_Label(*entry) : nullptr;
  return label ? label->text : std::string("<none>");
}

std::string Plate(ScreensScene& s, const std::string& name) {
  GameObject* entry = s.Get("Hud_Store/" + name);
  Image* plate = entry ? HUD_Store::Return_Plate(*entry) : nullptr;
  return plate ? plate->sprite.name : std::string("<none>");
}

TEST(Store, AFreshInstallHasTheFirstBackgroundCurrentAndTheOthersForSale) {
  ScreensScene s;
  OpenStore(s);
  EXPECT_EQ(Status(s, "bg1"), "Current");
  EXPECT_EQ(Plate(s, "bg1"), "plate_current");
  EXPECT_EQ(Status(s, "bg2"), "$500");
  EXPECT_EQ(Plate(s, "bg2"), "plate_locked");
  EXPECT_EQ(Status(s, "bg3"), "$500");
  EXPECT_EQ(s.Get("Hud_Store/m_Text_Coin")->GetComponent<Text>()->text, "$0");
  // Thumbnails are matched by name.
  EXPECT_EQ(s.Get("Hud_Store/bg2")->GetComponent<Image>()->sprite.name, "thumb_bg2");
}

// The store hides the playfield, so the wave clock stands still behind it and runs again once it closes; a
// freeze that ends while the store is open leaves the clock to the store's closing.
TEST(Store, StopsTheWaveClockWhileOpenAndRestartsItOnClosing) {
  // Both passes expect the same result. With the freeze running, the 12 seconds outlast it, so its
  // end falls while the store is open and must not start the clock.
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen when opened" : "counting when opened");
    ScreensScene s;
    s.ToPlaying();
    s.Seconds(1);
    if (frozen) s.Hud().Hint_Time();
    s.Tap("Hud_Play/m_Btn_Shop");
    s.Frames(20);
    ASSERT_TRUE(s.Active("Hud_Store"));
    const float opened = s.Hud().m_Time_Turn;
    s.Seconds(12);  // past a freeze's end
    EXPECT_FALSE(s.game->isCountTime);
    EXPECT_FLOAT_EQ(s.Hud().m_Time_Turn, opened);
    s.Tap("Hud_Store/m_Btn_Home");
    s.Seconds(1);
    EXPECT_FALSE(s.Active("Hud_Store"));
    EXPECT_TRUE(s.game->isCountTime);
    // The time left counts down. One second has passed since the tap, but only 0.3 of it is asked
    // for, which leaves room for the store to close first.
    EXPECT_LT(s.Hud().m_Time_Turn, opened - 0.3f);
  }
}

TEST(Store, BuyingNeedsFiveHundredCoinsAndASecondClickAppliesTheBackground) {
  // One coin short of the price: the tap must change neither the status, the coins nor the list of
  // owned backgrounds.
  ScreensScene s(SceneOptions().Coins(499));
  OpenStore(s);
  s.Tap("Hud_Store/bg2");
  EXPECT_EQ(Status(s, "bg2"), "$500");
  EXPECT_EQ(s.Data().m_Number_Coin, 499);
  EXPECT_EQ(s.Data().m_Name_BG_Active, std::vector<std::string>{"bg1"});

  s.Data().m_Number_Coin = 500;
  // Assigning the number tells nobody. The coin label follows this event, so it has to be raised
  // by hand after the assignment.
  s.Data().Event_Coin_Change.Invoke(500);
  EXPECT_EQ(s.Get("Hud_Store/m_Text_Coin")->GetComponent<Text>()->text, "$500");
  s.Tap("Hud_Store/bg2");
  EXPECT_EQ(Status(s, "bg2"), "Active");
  EXPECT_EQ(Plate(s, "bg2"), "plate_active");
  EXPECT_EQ(s.Data().m_Number_Coin, 0);
  // The default of -1 tells a saved 0 from a key that was never written; with a default of 0, a
  // purchase that saved nothing would pass.
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Now, -1), 0);
  EXPECT_EQ(s.rt.AppStore().GetString(GameDataMgr::Key_Data_BG_Active, ""), "bg1,bg2");
  EXPECT_EQ(s.Get("Hud_Store/m_Text_Coin")->GetComponent<Text>()->text, "$0");
  EXPECT_EQ(s.Data().m_Background_Now->name, "bg1");  // bought, not yet applied

  s.Seconds(0.4);
  s.Tap("Hud_Store/bg2");
  EXPECT_EQ(Status(s, "bg2"), "Current");
  EXPECT_EQ(Status(s, "bg1"), "Active");
  EXPECT_EQ(s.Data().m_Background_Now->name, "bg2");
  EXPECT_EQ(s.rt.AppStore().GetString(GameDataMgr::Key_Data_BG_Now, ""), "bg2");
  // An applied background shows in three places, and all must change together: the store's
  // preview, the shared material and the play screen's image.
  EXPECT_EQ(s.Get("Hud_Store/m_BG_Image")->GetComponent<RawImage>()->texture->name, "bg2");
  EXPECT_EQ(s.material->mainTexture->name, "bg2");
  EXPECT_EQ(s.Hud().m_rawImage_Bg->texture->name, "bg2");

  // The current entry only bounces.
  s.Tap("Hud_Store/bg2");
  EXPECT_EQ(Status(s, "bg2"), "Current");
  EXPECT_EQ(s.Data().m_Background_Now->name, "bg2");
}

TEST(Store, AVideoPaysAHundredCoinsWhenTheEffectArrives) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::Manual).Coins(20));
  // In manual mode the test plays the video's part and sends each event itself. The video is
  // loaded before the store opens, so the free-coins button is there to be tapped.
  s.Manual(ManualAdEvent::Loaded);
  OpenStore(s);
  s.Frames(1);
  ASSERT_TRUE(s.Active("Hud_Store/m_Btn_Get_Coin"));
  s.Tap("Hud_Store/m_Btn_Get_Coin");
  s.Frames(1);
  EXPECT_FALSE(s.Active("Hud_Store/m_Btn_Get_Coin"));  // hidden while no video is ready
  s.Manual(ManualAdEvent::Reward);
  EXPECT_TRUE(s.Active("Hud_Store/m_Text_Coin_Effect"));
  s.Seconds(2);  // the world stands still until the video closes
  EXPECT_EQ(s.Data().m_Number_Coin, 20);
  s.Manual(ManualAdEvent::Closed);
  // With frames of 1/60 second, 0.4 seconds are 24 frames, so this stops after 23, one frame
  // before the coins are due. The next 0.1 seconds pass that point, and 20 + 100 gives 120.
  // Payment is timed from the video's closing, not from the reward.
  s.Seconds(0.4 - 1.0 / 60);
  EXPECT_EQ(s.Data().m_Number_Coin, 20);
  s.Seconds(0.1);
  EXPECT_EQ(s.Data().m_Number_Coin, 120);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Now, -1), 120);
  EXPECT_EQ(s.Get("Hud_Store/m_Text_Coin")->GetComponent<Text>()->text, "$120");
  EXPECT_FALSE(s.Active("Hud_Store/m_Text_Coin_Effect"));

  // Closed without a reward: nothing is paid.
  s.Manual(ManualAdEvent::Loaded);
  s.Frames(1);
  s.Tap("Hud_Store/m_Btn_Get_Coin");
  s.Manual(ManualAdEvent::Closed);
  // Well past the 0.4 seconds after which a rewarded video pays, so an unearned payment would have
  // shown by now.
  s.Seconds(1);
  EXPECT_EQ(s.Data().m_Number_Coin, 120);
}

TEST(Store, HomeClosesTheStoreAndItsCoinLabelStopsFollowing) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::None));
  OpenStore(s);
  EXPECT_FALSE(s.Active("Hud_Store/m_Btn_Get_Coin"));  // no video, no free-coins button
  s.Tap("Hud_Store/m_Btn_Home");
  s.Seconds(0.5);
  EXPECT_FALSE(s.Active("Hud_Store"));
  s.Data().m_Number_Coin = 7;
  s.Data().Event_Coin_Change.Invoke(7);
  // The closed store's label is read through the popup's own pointer. It still says "$0" although
  // the event carried 7, so the store no longer listens; opening it again reads the current number
  // and shows "$7".
  EXPECT_EQ(s.popups->_Hud_Store->GetComponent<HUD_Store>()->m_Text_Coin->text, "$0");
  s.Tap("Hud_Play/m_Btn_Shop");
  EXPECT_EQ(s.Get("Hud_Store/m_Text_Coin")->GetComponent<Text>()->text, "$7");
}

TEST(Store, ASavedBackgroundThatIsNotValidFallsBackToTheFirst) {
  struct Case {
    const char* now;
    const char* unlocked;
  };
  // The first name is none of the store's backgrounds, and the other two are missing from their
  // unlocked lists. The third list lacks bg1 as well, yet the fallback is still bg1 and not the
  // owned bg2.
  for (Case c : {Case{"bg9", "bg1"}, Case{"bg2", "bg1"}, Case{"bg3", "bg2"}}) {
    SCOPED_TRACE(c.now);
    ScreensScene s(SceneOptions().Background(c.now, c.unlocked).Coins(500));
    OpenStore(s);
    EXPECT_TRUE(s.LogHas(std::string("saved background \"") + c.now + "\" is not an unlocked background"));
    EXPECT_EQ(s.Data().m_Background_Now->name, "bg1");
    EXPECT_EQ(s.rt.AppStore().GetString(GameDataMgr::Key_Data_BG_Now, ""), "bg1");
    EXPECT_EQ(s.material->mainTexture->name, "bg1");
    EXPECT_EQ(s.Hud().m_rawImage_Bg->texture->name, "bg1");
    EXPECT_EQ(Status(s, "bg1"), "Current");
    // Buying and applying another still works.
    s.Tap("Hud_Store/bg2");
    s.Seconds(0.4);
    s.Tap("Hud_Store/bg2");
    EXPECT_EQ(Status(s, "bg2"), "Current");
    EXPECT_EQ(Status(s, "bg1"), "Active");
  }
}

TEST(Store, AValidSavedBackgroundIsKept) {
  // The counterpart of the fallback: bg3 is in its own unlocked list, so it stays current without
  // a warning, and only bg2 is left for sale.
  ScreensScene s(SceneOptions().Background("bg3", "bg1,bg3"));
  OpenStore(s);
  EXPECT_FALSE(s.LogHas("is not an unlocked background"));
  EXPECT_EQ(Status(s, "bg3"), "Current");
  EXPECT_EQ(Status(s, "bg1"), "Active");
  EXPECT_EQ(Status(s, "bg2"), "$500");
}

}  // namespace
