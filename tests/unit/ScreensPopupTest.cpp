// The popup manager, the splash, the pause and rate popups, and the level result popups, driven by taps.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "ScreensFixture.h"
#include "engine/ui/Animator.h"
#include "game/screens/IPopUp.h"
#include "game/screens/Popup_Complete.h"
#include "game/screens/Popup_TimeOut.h"

using namespace ScreensTesting;

namespace {

// A screen that counts its preparations and whether it was already active for them.
class CountingScreen : public Component, public IPopUp {
 public:
  void Init() override {
    ++inits;
    activeAtInit = Owner().ActiveInHierarchy();
  }
  int inits = 0;
  // Starts as true, so that reading false afterwards proves Init ran and ran on an inactive
  // screen.
  bool activeAtInit = true;
};

TEST(PopupManager, OpeningTwiceMakesOneScreenAndPreparesItEachTime) {
  ScreensScene s;
  auto prefab = std::make_shared<Prefab>();
  int builds = 0;
  // Returns the screen inactive, which leaves the manager room to prepare it before waking it. The
  // name given here is replaced by the key it was opened with.
  prefab->build = [&](World& w, GameObject* parent) -> GameObject& {
    ++builds;
    GameObject& o = w.CreateObject("made", parent);
    o.SetActive(false);
    o.AddComponent<CountingScreen>();
    return o;
  };
  s.rt.Content().Add<Prefab>("Popup_Test", prefab);
  ObjectRef slot;
  bool activeInCallback = false;
  // The callback runs inside this call, after the slot is filled and the screen is active.
  s.popups->Func_Open_Popup(slot, "Popup_Test",
                            [&] { activeInCallback = slot && slot->ActiveInHierarchy(); });
  ASSERT_TRUE(slot);
  GameObject* first = slot.Get();
  EXPECT_EQ(first->Name(), "Popup_Test");
  EXPECT_EQ(first->Parent(), s.canvas);
  EXPECT_TRUE(activeInCallback);
  auto* screen = first->GetComponent<CountingScreen>();
  EXPECT_FALSE(screen->activeAtInit);  // prepared before it wakes

  // A closed screen is merely inactive and its slot stays filled, so opening it again reuses the
  // object: still one build, but a second Init. A null callback is accepted.
  first->SetActive(false);
  s.popups->Func_Open_Popup(slot, "Popup_Test", nullptr);
  EXPECT_EQ(slot.Get(), first);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(screen->inits, 2);
  EXPECT_TRUE(first->ActiveInHierarchy());
}

TEST(Splash, ClosesAfterFourSecondsWithoutAVideo) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::None));
  ASSERT_TRUE(s.Active("Popup_Splash"));
  // The two waits, 3.9 and then 0.2 seconds, stand on either side of the four-second limit, and
  // the play screen must not exist before it.
  s.Seconds(3.9);
  EXPECT_TRUE(s.Active("Popup_Splash"));
  EXPECT_FALSE(s.popups->_Hud_Play);
  s.Seconds(0.2);
  EXPECT_FALSE(s.Active("Popup_Splash"));
  ASSERT_TRUE(s.Active("Hud_Play/m_hud_Start"));
  EXPECT_FALSE(s.Active("Hud_Play/m_hud_Main"));
}

TEST(Splash, ClosesAsSoonAsAVideoIsReady) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::Manual));
  // One second is well short of the four-second limit, so the splash can close here only because
  // of the video.
  s.Seconds(1);
  EXPECT_TRUE(s.Active("Popup_Splash"));
  s.Manual(ManualAdEvent::Loaded);
  // One more frame after the event is delivered, for the splash to notice the video and close.
  s.Frames(1);
  EXPECT_FALSE(s.Active("Popup_Splash"));
  EXPECT_TRUE(s.Active("Hud_Play/m_Play"));
}

TEST(PausePopup, StopsTheClockAndTheSwitchesPersist) {
  ScreensScene s;
  s.ToPlaying();
  ASSERT_TRUE(s.game->isCountTime);
  s.Tap("Hud_Play/m_Btn_Pause");
  EXPECT_FALSE(s.game->isCountTime);
  ASSERT_TRUE(s.Active("Popup_Pause"));
  EXPECT_TRUE(s.Active("Popup_Pause/m_MusicOn"));
  EXPECT_TRUE(s.Active("Popup_Pause/m_VibrationOn"));

  s.Tap("Popup_Pause/m_Btn_Music");
  EXPECT_FALSE(s.Settings()._isMusicOn);
  // The default of -1 tells a saved 0 from a key that was never written.
  EXPECT_EQ(s.rt.AppStore().GetInt(GameSettingMgr::Key_Setting_Music, -1), 0);
  EXPECT_EQ(s.rt.AppClock().masterVolume, 0.0f);
  EXPECT_FALSE(s.Active("Popup_Pause/m_MusicOn"));
  s.Tap("Popup_Pause/m_Btn_Music");
  EXPECT_TRUE(s.Settings()._isMusicOn);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameSettingMgr::Key_Setting_Music, -1), 1);
  EXPECT_EQ(s.rt.AppClock().masterVolume, 1.0f);
  EXPECT_TRUE(s.Active("Popup_Pause/m_MusicOn"));

  s.Tap("Popup_Pause/m_Btn_Vibration");
  EXPECT_FALSE(s.Settings()._isVibration);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameSettingMgr::Key_Seting_Vibration, -1), 0);
  EXPECT_FALSE(s.Active("Popup_Pause/m_VibrationOn"));

  // This mark shows that motion is reduced, so unlike the two above it starts hidden and appears
  // when the switch is tapped.
  EXPECT_FALSE(s.Active("Popup_Pause/m_MotionOn"));
  s.Tap("Popup_Pause/m_Btn_Motion");
  EXPECT_TRUE(s.Settings()._isReducedMotion);
  EXPECT_TRUE(s.rt.AppClock().reducedMotion);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameSettingMgr::Key_Setting_ReducedMotion, -1), 1);
  EXPECT_TRUE(s.Active("Popup_Pause/m_MotionOn"));

  const float frozenAt = s.Hud().m_Time_Turn;
  s.Seconds(1);
  // Compared exactly: a stopped clock must not move at all during the 60 frames.
  EXPECT_EQ(s.Hud().m_Time_Turn, frozenAt);
  s.Tap("Popup_Pause/m_Btn_Play");
  EXPECT_TRUE(s.game->isCountTime);
  s.Seconds(0.5);
  EXPECT_FALSE(s.Active("Popup_Pause"));
  EXPECT_LT(s.Hud().m_Time_Turn, frozenAt);

  // Opening it again shows the saved switches; home leads to the start panel and leaves the clock stopped.
  s.Tap("Hud_Play/m_Btn_Pause");
  EXPECT_FALSE(s.Active("Popup_Pause/m_VibrationOn"));
  EXPECT_TRUE(s.Active("Popup_Pause/m_MotionOn"));
  // Under reduced motion the popup fades in at its own size.
  GameObject* pause = s.Get("Popup_Pause");
  // Get may return nullptr; the guard turns that into the failed check below instead of a crash.
  auto* fade = pause ? pause->GetComponent<Ostrel::Engine::Animator>() : nullptr;
  ASSERT_NE(fade, nullptr);
  // Read with no further frame after the opening tap, so a popup that grew into place could still
  // show another size.
  EXPECT_EQ(fade->VisualScale(), 1.0f);
  s.Tap("Popup_Pause/m_Btn_Home");
  s.Seconds(0.5);
  EXPECT_FALSE(s.Active("Popup_Pause"));
  EXPECT_TRUE(s.Active("Hud_Play/m_hud_Start"));
  EXPECT_FALSE(s.Active("Hud_Play/m_hud_Main"));
  EXPECT_FALSE(s.game->isCountTime);
}

TEST(PausePopup, IsRefusedDuringTheTutorial) {
  ScreensScene s(SceneOptions().Tutorial(true));
  s.ToPlaying();
  // Tap fails if the button is missing, so the tap really is made and the game has to ignore it.
  s.Tap("Hud_Play/m_Btn_Pause");
  EXPECT_FALSE(s.Active("Popup_Pause"));
}

TEST(RatePopup, BothAnswersLeadToTheCompletePopupAndOnlyRateMarksTheGameRated) {
  for (bool rate : {true, false}) {
    SCOPED_TRACE(rate ? "rate" : "later");
    // A new scene for each answer, so that a rating saved in the first pass cannot reach the
    // second.
    ScreensScene s;
    s.ToStartPanel();
    s.popups->Func_Open_Popup(s.popups->_Popup_Rate, PopupMgr::Key_Pop_Up_Rate, nullptr);
    s.Frames(20);
    s.Tap(rate ? "Popup_Rate/m_Btn_Rate" : "Popup_Rate/m_Btn_Later");
    s.Seconds(0.5);
    EXPECT_FALSE(s.Active("Popup_Rate"));
    EXPECT_TRUE(s.Active("Popup_Complete"));
    EXPECT_EQ(s.Settings()._isRated, rate);
    EXPECT_EQ(s.rt.AppStore().GetInt(GameSettingMgr::Key_Setting_Rate, 0), rate ? 1 : 0);
    // An exact count, so opening the store page twice fails just as not opening it does.
    EXPECT_EQ(s.CountLog("Open URL: https://store.example.com/apps/trivane"), rate ? 1 : 0);
  }
}

// Stars by the share of the level's clock left at the win, edges included; a clock that ran out gives one.
TEST(CompletePopup, StarsFollowTheShareOfTheClockLeft) {
  struct Case {
    float left;
    bool ranOut;
    int stars;
  };
  // Both limits belong to the higher group: 0.5 gives three stars and 0.4999 two, 0.2 gives two
  // and 0.1999 one. The last case shows that a clock that ran out outweighs a share of 0.9.
  for (const Case& c :
       {Case{1.0f, false, 3}, Case{0.5f, false, 3}, Case{0.4999f, false, 2}, Case{0.2f, false, 2},
        Case{0.1999f, false, 1}, Case{0.0f, false, 1}, Case{0.9f, true, 1}})
    EXPECT_EQ(Popup_Complete::Return_Stars(c.left, c.ranOut), c.stars)
        << c.left << (c.ranOut ? " ran out" : "");
}

TEST(CompletePopup, PaysTheEarnedCoinsOrThreeTimesThemAfterAVideo) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::Manual).Coins(10));
  s.Manual(ManualAdEvent::Loaded);
  s.ToPlaying();
  // The win is set up by hand instead of played: the earned coins are written and play and clock
  // are stopped before the popup opens.
  s.game->m_Number_Earn_Coin = 16;  // 8 trays
  s.game->isPlay = false;
  s.game->isCountTime = false;
  s.popups->Func_Open_Popup(s.popups->_Popup_Complete, PopupMgr::Key_Pop_Up_Complete, nullptr);
  s.Seconds(2.5);  // past the stars and the count of the coins
  EXPECT_EQ(s.Get("Popup_Complete/m_Text_Coin")->GetComponent<Text>()->text, "$16");
  EXPECT_EQ(s.Get("Popup_Complete/m_Text_CoinExchange")->GetComponent<Text>()->text, "$48");
  ASSERT_TRUE(s.Active("Popup_Complete/m_Button_Reward"));

  s.Tap("Popup_Complete/m_Button_Reward");
  // The button goes with the first tap, so one win cannot ask for a second video.
  EXPECT_FALSE(s.Active("Popup_Complete/m_Button_Reward"));
  s.Frames(1);
  // The reward comes before the close, and the tripled amount must already show and be saved while
  // the video is still open.
  s.Manual(ManualAdEvent::Reward);
  EXPECT_EQ(s.Get("Popup_Complete/m_Text_Coin")->GetComponent<Text>()->text, "$48");
  // The pending key holds the whole balance to come, not just the gain: 10 saved coins + 3 x 16 =
  // 58.
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Pending, 0), 58) << "owed until it is paid";
  s.Manual(ManualAdEvent::Closed);
  s.Tap("Popup_Complete/m_Button_Continue");
  EXPECT_EQ(s.Data().m_Number_Coin, 58);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Now, 0), 58);
  // Removed, not set to zero: the key's presence is what marks coins as still owed.
  EXPECT_FALSE(s.rt.AppStore().HasKey(GameDataMgr::Key_Data_Coin_Pending));
  EXPECT_TRUE(s.game->isPlay);
  EXPECT_TRUE(s.game->isCountTime);  // the next level starts with its clock running
  s.Seconds(0.5);
  EXPECT_FALSE(s.Active("Popup_Complete"));

  // The tripled amount does not carry over to the next win; without a video there is no reward button.
  s.game->m_Number_Earn_Coin = 6;
  s.popups->Func_Open_Popup(s.popups->_Popup_Complete, PopupMgr::Key_Pop_Up_Complete, nullptr);
  s.Seconds(2.5);  // past the stars and the count of the coins
  EXPECT_EQ(s.Get("Popup_Complete/m_Text_Coin")->GetComponent<Text>()->text, "$6");
  // No Loaded event has been sent since the first video was used, so none is ready for this win.
  // The payout is then the plain one: 58 + 6 = 64.
  EXPECT_FALSE(s.Active("Popup_Complete/m_Button_Reward"));
  s.Tap("Popup_Complete/m_Button_Continue");
  EXPECT_EQ(s.Data().m_Number_Coin, 64);
}

TEST(CompletePopup, AVideoThatEndsAfterThePayoutOwesNothingMore) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::Manual).Coins(10));
  s.Manual(ManualAdEvent::Loaded);
  s.ToPlaying();
  s.game->m_Number_Earn_Coin = 16;
  s.game->isPlay = false;
  s.popups->Func_Open_Popup(s.popups->_Popup_Complete, PopupMgr::Key_Pop_Up_Complete, nullptr);
  s.Frames(20);
  s.Tap("Popup_Complete/m_Button_Reward");
  // Continue is tapped before any reward arrives, so the plain amount is paid: 10 + 16 = 26. The
  // late Reward and Closed events must change neither the balance nor the pending key.
  s.Tap("Popup_Complete/m_Button_Continue");
  EXPECT_EQ(s.Data().m_Number_Coin, 26);
  s.Manual(ManualAdEvent::Reward);
  s.Manual(ManualAdEvent::Closed);
  EXPECT_EQ(s.Data().m_Number_Coin, 26);
  EXPECT_FALSE(s.rt.AppStore().HasKey(GameDataMgr::Key_Data_Coin_Pending))
      << "a next start would pay it again";
}

TEST(ResultPopups, PayoutsStopAtTheTopOfTheCoinRange) {
  // Five below the limit, so adding 16 would overflow an int, which is undefined behaviour in C++.
  // The payout has to stop at INT_MAX.
  ScreensScene s(SceneOptions().Coins(INT_MAX - 5));
  s.ToPlaying();
  s.game->m_Number_Earn_Coin = 16;
  s.game->isPlay = false;
  s.popups->Func_Open_Popup(s.popups->_Popup_Complete, PopupMgr::Key_Pop_Up_Complete, nullptr);
  s.Frames(20);
  s.Tap("Popup_Complete/m_Button_Continue");
  EXPECT_EQ(s.Data().m_Number_Coin, INT_MAX);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Now, 0), INT_MAX);
  s.Seconds(0.5);
  // Continue has started a new level, so the earned coins and the stopped play are set again. The
  // balance is already at the limit, and the failure popup has to respect it too.
  s.game->m_Number_Earn_Coin = 6;
  s.game->isPlay = false;
  s.popups->Func_Open_Popup(s.popups->_Popup_End, PopupMgr::Key_Pop_Up_End, nullptr);
  s.Frames(20);
  s.Tap("Popup_End/m_Btn_TryAgain");
  EXPECT_EQ(s.Data().m_Number_Coin, INT_MAX);
}

TEST(TimeOutPopup, WithAVideoOffersTheRevivePaysThirtySecondsThenTheSecondTimeOutFailsTheLevel) {
  ScreensScene s(SceneOptions().Coins(3).Level(2));
  s.ToPlaying();
  s.Seconds(1);  // the video has loaded
  ASSERT_TRUE(s.Ads().Is_Reward_Ready());
  // Together with the second above, this outlasts the 60 seconds of the level's clock.
  s.Seconds(60);
  ASSERT_TRUE(s.Active("Popup_TimeOut"));
  EXPECT_FALSE(s.game->isCountTime);
  EXPECT_TRUE(s.Active("Popup_TimeOut/m_Btn_Reward"));
  EXPECT_FALSE(s.Active("Popup_TimeOut/m_Btn_Continue"));
  // While a video is on offer the button for giving up is held back at first; after this wait it
  // has to be there.
  s.Seconds(3.1);
  EXPECT_TRUE(s.Active("Popup_TimeOut/m_Btn_Continue"));

  s.Tap("Popup_TimeOut/m_Btn_Reward");
  s.Seconds(1.2);  // the video plays for a second and pays
  EXPECT_FALSE(s.Active("Popup_TimeOut"));
  EXPECT_TRUE(s.game->isCountTime);
  // Of the 1.2 seconds the video takes one, so about 0.2 have run off the thirty granted: 29.8 are
  // left.
  EXPECT_NEAR(s.Hud().m_Time_Turn, 30.0f - 0.2f, 0.1f);
  // The bar is measured against the full 60 seconds even after a revive: 29.8 / 60 is about 0.497.
  EXPECT_NEAR(s.Get("Hud_Play/m_Image_Time")->GetComponent<Image>()->fillAmount, 0.5f - 0.2f / 60, 0.01f);

  s.game->m_Number_Earn_Coin = 6;
  // More than the 29.8 seconds left, so the clock runs out again. The revive is offered once: this
  // time the failure popup opens directly.
  s.Seconds(30);
  EXPECT_FALSE(s.Active("Popup_TimeOut"));
  ASSERT_TRUE(s.Active("Popup_End"));
  EXPECT_EQ(s.Get("Popup_End/m_Text_Coin")->GetComponent<Text>()->text, "$6");
  // The whole balance to come again: 3 saved coins + 6 earned = 9.
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Pending, 0), 9) << "owed until it is paid";
  s.Tap("Popup_End/m_Btn_TryAgain");
  EXPECT_EQ(s.Data().m_Number_Coin, 9);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Coin_Now, 0), 9);
  EXPECT_FALSE(s.rt.AppStore().HasKey(GameDataMgr::Key_Data_Coin_Pending));
  EXPECT_EQ(s.Data().m_Number_Level_Now, 2);  // the same level again
  EXPECT_TRUE(s.game->isPlay);
  EXPECT_TRUE(s.game->isCountTime);
  // Back to zero with the payout, so the same coins cannot be paid again at the end of the next
  // try.
  EXPECT_EQ(s.game->m_Number_Earn_Coin, 0);
  EXPECT_EQ(s.Hud().m_Time_Turn, 60.0f);
  // The saved level counts from zero and the label from one, so level 2 reads "Level 3".
  EXPECT_EQ(s.Get("Hud_Play/m_Text_Level")->GetComponent<Text>()->text, "Level 3");
  s.Seconds(0.5);
  EXPECT_FALSE(s.Active("Popup_End"));
}

TEST(TimeOutPopup, WithoutAVideoOnlyGivingUpIsOffered) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::None));
  s.ToPlaying();
  s.Seconds(60.5);
  ASSERT_TRUE(s.Active("Popup_TimeOut"));
  EXPECT_FALSE(s.Active("Popup_TimeOut/m_Btn_Reward"));
  // With no video to offer, the button for giving up is already there, without the further wait
  // that the test above needs.
  EXPECT_TRUE(s.Active("Popup_TimeOut/m_Btn_Continue"));
  s.Tap("Popup_TimeOut/m_Btn_Continue");
  s.Seconds(0.5);
  EXPECT_FALSE(s.Active("Popup_TimeOut"));
  EXPECT_TRUE(s.Active("Popup_End/m_Btn_TryAgain"));
}

TEST(HintPopup, ReportsThatItIsNotImplemented) {
  ScreensScene s;
  // Opening this popup leaves a line in the captured log, and the test pins that line.
  s.popups->Func_Open_Popup(s.popups->_Popup_Hint, PopupMgr::Key_Pop_Up_Hint, nullptr);
  EXPECT_TRUE(s.LogHas("Popup_Hint.Init is not implemented"));
}

}  // namespace

namespace {

// An open video covers the game as a phone's pause does: the countdown, game time and the world wait for it.
TEST(OpenVideo, ARevivesThirtySecondsWaitForTheVideoToClose) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::Manual).Level(2));
  s.ToPlaying();
  // Sent only now, so the splash has run its full four seconds; ToPlaying waits long enough for
  // that.
  s.Manual(ManualAdEvent::Loaded);
  ASSERT_TRUE(s.Ads().Is_Reward_Ready());
  s.Seconds(61);
  ASSERT_TRUE(s.Active("Popup_TimeOut"));
  ASSERT_TRUE(s.Active("Popup_TimeOut/m_Btn_Reward"));
  s.Tap("Popup_TimeOut/m_Btn_Reward");
  // One more frame after the tap, so that the video is open before the reward is sent.
  s.Frames(1);
  ASSERT_TRUE(s.service->VideoOpen());
  s.Manual(ManualAdEvent::Reward);
  // Exactly thirty: the reward sets the clock while the open video still holds it, so not one
  // frame has been taken off.
  EXPECT_EQ(s.Hud().m_Time_Turn, 30.0f);
  const double gameTime = s.rt.AppClock().time;
  s.Seconds(10);  // the player looks for the close button
  EXPECT_EQ(s.Hud().m_Time_Turn, 30.0f);
  // The frames keep running for these ten seconds, but game time must not advance with them.
  EXPECT_EQ(s.rt.AppClock().time, gameTime);
  s.Manual(ManualAdEvent::Closed);
  EXPECT_FALSE(s.service->VideoOpen());
  s.Seconds(1);
  // One second after the close leaves 29. The tolerance of 0.05 is three frames, which covers the
  // one that delivers the close.
  EXPECT_NEAR(s.Hud().m_Time_Turn, 29.0f, 0.05f);
  EXPECT_GT(s.rt.AppClock().time, gameTime + 0.9);
}

TEST(OpenVideo, ABoosterVideoDoesNotDrainTheClock) {
  // With every stock at zero the booster has nothing to spend, so tapping it leads to a video.
  ScreensScene s(SceneOptions().Stocks(0, 0, 0));
  s.ToPlaying();
  s.Seconds(1);  // the video has loaded
  GameObject* magnet = s.Hud().m_Btn_Hint_Magnet ? &s.Hud().m_Btn_Hint_Magnet->Owner() : nullptr;
  ASSERT_NE(magnet, nullptr);
  // Switched on by hand, so that the test need not wait for the game to bring the booster in.
  magnet->SetActive(true);
  s.Frames(30);
  const float before = s.Hud().m_Time_Turn;
  s.Tap("Hud_Play/m_Btn_Hint_Magnet");
  // The clock should lose about 2/60 + 0.5 = 0.53 seconds. If it ran during the video as well, the
  // loss would be about 1.53, far outside the tolerance.
  s.Seconds(1.5);  // the video plays for a second, pays and closes
  EXPECT_FALSE(s.service->VideoOpen());
  // Only the frames around the video count: the tap's two and the half second after the close.
  EXPECT_NEAR(before - s.Hud().m_Time_Turn, 0.55f, 0.1f);
}

}  // namespace
