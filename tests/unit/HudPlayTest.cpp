// The play screen: the wave clock and its texts, the time freeze and what may restart the clock after it, the
// boosters from stock and through a video, their offers, the hand hint and the magnet.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/Messages.h"
#include "game/hud/HintButton.h"
#include "game/screens/Popup_Complete.h"

using namespace ScreensTesting;

namespace {

std::string TextAt(ScreensScene& s, const std::string& path) {
  GameObject* o = s.Get(path);
  return o ? o->GetComponent<Text>()->text : std::string();
}

TEST(HudClock, TextRoundsToTheNearestSecond) {
  const std::vector<std::pair<float, std::string>> cases{{60, "01:00"}, {59.5f, "01:00"}, {59.4f, "00:59"},
                                                         {30, "00:30"}, {0.4f, "00:00"},  {0, "00:00"},
                                                         {-3, "00:00"}, {90, "01:30"},    {6000, "100:00"}};
  for (auto& [seconds, text] : cases) EXPECT_EQ(HUD_Play::Time_Convert(seconds), text) << seconds;
}

TEST(HudClock, StartsAtAFullMinuteAndDrainsWhileCounting) {
  ScreensScene s(SceneOptions().Level(4));
  s.ToPlaying();
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Level"), "Level 5");
  EXPECT_TRUE(s.Active("Hud_Play/m_hud_Main"));
  EXPECT_FALSE(s.Active("Hud_Play/m_hud_Start"));
  s.Seconds(15 - 90 / 60.0);  // ToPlaying ran 1.5 s of the wave already
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Time"), "00:45");
  EXPECT_NEAR(s.Get("Hud_Play/m_Image_Time")->GetComponent<Image>()->fillAmount, 0.75f, 0.01f);

  // A new wave gets a fresh minute.
  s.Hud().Init();
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Time"), "01:00");
  EXPECT_EQ(s.Get("Hud_Play/m_Image_Time")->GetComponent<Image>()->fillAmount, 1.0f);
  EXPECT_TRUE(s.Hud().isShowTimeOut);
}

// The turns (kind and count, in order) of the level that starts, and the level text it shows.
struct StartedLevel {
  std::vector<std::pair<std::string, int>> turns;
  std::string text;
};

StartedLevel StartLevel(int savedLevel) {
  ScreensScene s(SceneOptions().Level(savedLevel));
  s.ToPlaying();
  StartedLevel started;
  for (auto& t : s.game->_gamePlayMgr->m_Level_List_Items)
    started.turns.emplace_back(t.nameItem, t.numberItem);
  started.text = TextAt(s, "Hud_Play/m_Text_Level");
  return started;
}

TEST(HudLevel, SavedLevelsOutOfRangeStillStartAPlayableLevel) {
  // Below 0 is read as the first level.
  StartedLevel first = StartLevel(0), negative = StartLevel(-5);
  EXPECT_EQ(negative.text, "Level 1");
  EXPECT_EQ(negative.turns, first.turns);
  ASSERT_EQ(first.turns.size(), 4u);
  // From level index 24 on, every level is cut short by the item cap, so the highest level plays as that one
  // and shows its own number.
  StartedLevel capped = StartLevel(24), highest = StartLevel(INT_MAX);
  EXPECT_EQ(highest.text, "Level 2147483648");
  EXPECT_EQ(highest.turns, capped.turns);
  EXPECT_GE(capped.turns.size(), 17u);
}

TEST(HudClock, TheTutorialLevelWaitsForTheFirstPlacedItem) {
  ScreensScene s(SceneOptions().Tutorial(true));
  s.ToPlaying();
  EXPECT_FALSE(s.game->isCountTime);
  EXPECT_FALSE(s.Active("Hud_Play/m_Image_HandHelp"));
  s.Seconds(0.6);
  EXPECT_TRUE(s.Active("Hud_Play/m_Image_HandHelp"));  // 2 s after the play button
  const std::size_t listening = s.Settings().Event_Tutorial_Done.Count();
  s.Settings().Event_Tutorial_Done.Invoke();
  EXPECT_TRUE(s.game->isCountTime);
  EXPECT_FALSE(s.Active("Hud_Play/m_Image_HandHelp"));
  EXPECT_EQ(s.Settings().Event_Tutorial_Done.Count(), listening - 1) << "the play screen stops listening";
}

// The tutorial says in words what the hand shows, then, after the first item is in, what a tray takes.
TEST(HudTutorial, ACaptionGoesWithTheHandThenTellsWhatATrayTakes) {
  ScreensScene s(SceneOptions().Tutorial(true));
  s.ToPlaying();
  EXPECT_FALSE(s.Active("Hud_Play/m_Tutorial_Caption"));
  s.Seconds(0.6);
  ASSERT_TRUE(s.Active("Hud_Play/m_Image_HandHelp"));
  EXPECT_TRUE(s.Active("Hud_Play/m_Tutorial_Caption"));
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Tutorial"), "Drag it into a tray");
  s.Settings().Event_Tutorial_Done.Invoke();
  s.Frames(1);
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Tutorial"), "Each tray takes every item of one kind");
  s.Seconds(HUD_Play::Tutorial_Kinds_Seconds + 0.5);
  EXPECT_FALSE(s.Active("Hud_Play/m_Tutorial_Caption"));
}

TEST(HudTutorial, AfterTheScreenTurnsTheHandSweepsToWhereItsTrayIsNow) {
  ScreensScene s(SceneOptions().Tutorial(true));
  s.ToPlaying();
  s.Seconds(0.6);
  ASSERT_TRUE(s.Active("Hud_Play/m_Image_HandHelp"));
  s.rt.SetScreenSize(1920, 1080);
  s.Frames(2);
  GameObject* hand = s.Get("Hud_Play/m_Image_HandHelp");
  Camera* camera = s.game->_gamePlayMgr->_gamePlayConfig._mainCamera.Get();
  const Vec3 tray =
      camera->WorldToScreenPoint(s.game->_trayController->m_List_Tray_Content_Now[0].Tray_Now->Position());
  float closest = 1e9f;
  for (int i = 0; i < 100; ++i) {
    s.Frames(1);
    const Vec3 p = hand->Position();
    EXPECT_TRUE(p.x >= 0 && p.x <= 1920 && p.y >= 0 && p.y <= 1080) << p.x << ", " << p.y;
    closest = std::min(closest, std::hypot(p.x - tray.x, p.y - tray.y));
  }
  EXPECT_LT(closest, 10.0f) << "the sweep ends at the tray as it is shown now";
}

TEST(HudCoins, ATrayThatClosesPopsTheEarnedCoins) {
  ScreensScene s;
  s.ToPlaying();
  s.game->m_Number_Earn_Coin = 4;
  s.popups->_Hud_Play->SendMessage(Msg::Show_Coin_Reward);
  s.Seconds(0.3);
  GameObject* gold = s.Get("Hud_Play/m_Text_Gold");
  EXPECT_EQ(gold->GetComponent<Text>()->text, "$4");
  EXPECT_NEAR(gold->LocalScale().x, 1.5f, 1e-3f);
  s.Seconds(0.6);
  EXPECT_NEAR(gold->LocalScale().x, 0.0f, 1e-3f);
}

// Freezes with 40 s on the clock: the clock shows 40 s for 10 s and then counts on, unless something else
// stopped it meanwhile and still holds it.
TEST(HudFreeze, TheFreezeEndRestartsOnlyAClockThatTheFreezeItselfStopped) {
  struct Case {
    const char* what;
    std::function<void(ScreensScene&)> during;  // runs 2 s into the freeze
    bool runsAfter;
  };
  const std::vector<Case> cases{
      {"nothing else", [](ScreensScene&) {}, true},
      {"pause popup still open", [](ScreensScene& s) { s.Tap("Hud_Play/m_Btn_Pause"); }, false},
      {"level over", [](ScreensScene& s) { s.game->isPlay = false; }, false},
      {"home pressed",
       [](ScreensScene& s) {
         s.Tap("Hud_Play/m_Btn_Pause");
         s.Tap("Popup_Pause/m_Btn_Home");
       },
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreensScene s(SceneOptions().Stocks(0, 0, 1));
    s.ToPlaying();
    s.Hud().m_Time_Turn = 40;
    s.Frames(1);
    const float left = s.Hud().m_Time_Turn;
    s.Hud().Hint_Time();
    EXPECT_FALSE(s.game->isCountTime);
    EXPECT_TRUE(s.Hud().m_Image_Freeze_Time->Enabled());
    // The freeze's own ring empties over its ten seconds.
    EXPECT_TRUE(s.Hud().m_Freeze_Ring->ActiveSelf());
    EXPECT_FLOAT_EQ(s.Hud().m_Image_Freeze_Ring->fillAmount, 1.0f);
    s.Seconds(2);
    EXPECT_NEAR(s.Hud().m_Image_Freeze_Ring->fillAmount, 0.8f, 0.01f);
    c.during(s);
    s.Seconds(7.9);
    EXPECT_EQ(s.Hud().m_Time_Turn, left);
    EXPECT_EQ(s.Hud().m_Text_Time->text, "00:40");
    EXPECT_TRUE(s.Hud().m_Freeze_Ring->ActiveSelf());
    EXPECT_LT(s.Hud().m_Image_Freeze_Ring->fillAmount, 0.02f);
    s.Seconds(0.2);
    EXPECT_FALSE(s.Hud().m_Image_Freeze_Time->Enabled());
    EXPECT_FALSE(s.Hud().m_Freeze_Ring->ActiveSelf()) << "the ring goes with the freeze";
    EXPECT_EQ(s.game->isCountTime, c.runsAfter);
    s.Seconds(1);
    if (c.runsAfter)
      EXPECT_LT(s.Hud().m_Time_Turn, left);
    else
      EXPECT_EQ(s.Hud().m_Time_Turn, left);
  }
}

TEST(HudFreeze, ResumingFromThePauseDuringAFreezeEndsTheFreeze) {
  ScreensScene s;
  s.ToPlaying();
  s.Hud().Hint_Time();
  s.Seconds(1);
  s.Tap("Hud_Play/m_Btn_Pause");
  s.Tap("Popup_Pause/m_Btn_Play");
  EXPECT_TRUE(s.game->isCountTime);
  s.Frames(1);
  EXPECT_FALSE(s.Hud().m_Image_Freeze_Time->Enabled());
  EXPECT_FALSE(s.Hud().m_Freeze_Ring->ActiveSelf());
  EXPECT_FALSE(s.Hud().IsInvoking(Msg::Continue_Time));
}

TEST(HudFreeze, DoesNothingWhileTheClockIsStopped) {
  ScreensScene s;
  s.ToPlaying();
  s.game->isCountTime = false;
  s.Hud().Hint_Time();
  EXPECT_FALSE(s.Hud().m_Image_Freeze_Time->Enabled());
  EXPECT_FALSE(s.Hud().IsInvoking(Msg::Continue_Time));
}

// Brings up the offer of that booster and waits for its pop-in.
void Offer(ScreensScene& s, const std::string& button) {
  s.Get("Hud_Play/m_hud_Main")->Find("Boosters/" + button)->SetActive(true);
  s.Frames(15);
}

TEST(HudBoosters, UsingOneFromStockHidesItSpendsOneAndTheBadgeShowsTheRest) {
  ScreensScene s(SceneOptions().Stocks(0, 0, 2));
  s.ToPlaying();
  Offer(s, "m_Btn_Hint_Time");
  EXPECT_EQ(TextAt(s, "m_Btn_Hint_Time/m_Text_HintNumber"), "2");
  EXPECT_TRUE(s.Get("m_Btn_Hint_Time/m_Text_HintNumber")->GetComponent<Text>()->Enabled());
  EXPECT_FALSE(s.Get("m_Btn_Hint_Time/m_Image_Ads")->GetComponent<Image>()->Enabled());
  s.Tap("Hud_Play/m_Btn_Hint_Time");
  EXPECT_FALSE(s.Active("m_Btn_Hint_Time"));
  EXPECT_EQ(s.Data().m_Number_TimeFrezze, 1);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Time_Number, -1), 1);
  EXPECT_TRUE(s.Hud().m_Image_Freeze_Time->Enabled());
  s.Seconds(10.2);
  Offer(s, "m_Btn_Hint_Time");
  EXPECT_EQ(TextAt(s, "m_Btn_Hint_Time/m_Text_HintNumber"), "1");
}

TEST(HudBoosters, AnEmptyBoosterPlaysAVideoAndWorksOnlyIfItPays) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::Manual));
  s.Manual(ManualAdEvent::Loaded);
  s.ToPlaying();
  Offer(s, "m_Btn_Hint_Time");
  EXPECT_FALSE(s.Get("m_Btn_Hint_Time/m_Text_HintNumber")->GetComponent<Text>()->Enabled());
  EXPECT_TRUE(s.Get("m_Btn_Hint_Time/m_Image_Ads")->GetComponent<Image>()->Enabled());
  s.Tap("Hud_Play/m_Btn_Hint_Time");
  EXPECT_TRUE(s.game->isCountTime);  // nothing yet: the video is playing
  s.Manual(ManualAdEvent::Closed);   // closed without the reward
  EXPECT_FALSE(s.Hud().m_Image_Freeze_Time->Enabled());
  EXPECT_EQ(s.Data().m_Number_TimeFrezze, 0);

  s.Manual(ManualAdEvent::Loaded);
  Offer(s, "m_Btn_Hint_Time");
  s.Tap("Hud_Play/m_Btn_Hint_Time");
  s.Manual(ManualAdEvent::Reward);
  EXPECT_TRUE(s.Hud().m_Image_Freeze_Time->Enabled());
  EXPECT_FALSE(s.game->isCountTime);
  EXPECT_EQ(s.Data().m_Number_TimeFrezze, 0);
  EXPECT_EQ(s.rt.AppStore().GetInt(GameDataMgr::Key_Data_Time_Number, -1), 0);
}

TEST(HudBoosters, WithoutStockOrVideoNoBoosterIsOffered) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::None).Stocks(0, 1, 0));
  s.ToPlaying();
  for (int i = 0; i < 30; ++i) {
    s.Hud().Hint_Open_Random();
    EXPECT_FALSE(s.Active("m_Btn_Hint_Hand"));
    EXPECT_FALSE(s.Active("m_Btn_Hint_Time"));
  }
  EXPECT_TRUE(s.Active("m_Btn_Hint_Magnet"));  // it has stock
}

TEST(HudBoosters, AnOfferEndsFiveSecondsAfterItsPopInOrWhenTheClockStops) {
  ScreensScene s(SceneOptions().Stocks(3, 3, 3));
  s.ToPlaying();
  Offer(s, "m_Btn_Hint_Magnet");
  s.Seconds(4.8);
  EXPECT_TRUE(s.Active("m_Btn_Hint_Magnet"));
  s.Seconds(0.5);
  EXPECT_FALSE(s.Active("m_Btn_Hint_Magnet"));

  Offer(s, "m_Btn_Hint_Hand");
  s.Tap("Hud_Play/m_Btn_Pause");
  s.Seconds(0.3);
  EXPECT_FALSE(s.Active("m_Btn_Hint_Hand"));
  s.Tap("Popup_Pause/m_Btn_Play");
  s.Seconds(1);
  EXPECT_FALSE(s.Active("m_Btn_Hint_Hand"));  // not back until the next offer
}

TEST(HudBoosters, TheClockOffersOneTenSecondsIntoAWaveAndThenEveryFifteen) {
  ScreensScene s(SceneOptions().Stocks(9, 9, 9));
  s.ToPlaying();
  auto shown = [&] {
    return int(s.Active("m_Btn_Hint_Hand")) + int(s.Active("m_Btn_Hint_Time")) +
           int(s.Active("m_Btn_Hint_Magnet"));
  };
  s.Seconds(10 - 1.6);
  EXPECT_EQ(shown(), 0);
  s.Seconds(0.3);
  EXPECT_EQ(shown(), 1);
  s.Seconds(6);
  EXPECT_EQ(shown(), 0);
  s.Seconds(9.2);
  EXPECT_EQ(shown(), 1);
}

TEST(HudHandHint, MarksAnItemAndItsTrayUntilTheNextAcceptedItem) {
  ScreensScene s(SceneOptions().Stocks(1, 0, 0));
  s.ToPlaying();
  Offer(s, "m_Btn_Hint_Hand");
  s.Tap("Hud_Play/m_Btn_Hint_Hand");
  ASSERT_TRUE(s.Active("Hud_Play/Hand_Hint"));
  EXPECT_EQ(s.Data().m_Number_Hand_Direction, 0);
  TrayItemCheck* tray = s.game->_trayController->Return_Tray_Not_Complete();
  ASSERT_NE(tray, nullptr);
  GameObject* item = s.game->_spawnTrivaneMgr->Get_Object_With_Name(tray->Name_Object_In_Tray);
  ASSERT_NE(item, nullptr);
  Camera* cam = s.game->_gamePlayMgr->_gamePlayConfig._mainCamera.Get();
  Vec3 itemAt = cam->WorldToScreenPoint(item->Position());
  Vec3 trayAt = cam->WorldToScreenPoint(tray->Owner().Position());
  Vec2 marker = s.ui->ScreenCenterOf(*s.Get("Hud_Play/m_Rect_Hand_Hint_Obj"));
  Vec2 trayMarker = s.ui->ScreenCenterOf(*s.Get("Hud_Play/m_Rect_Hand_Hint_Tray"));
  EXPECT_NEAR(marker.x, itemAt.x, 30);
  EXPECT_NEAR(marker.y, itemAt.y, 30);
  EXPECT_NEAR(trayMarker.x, trayAt.x, 2);
  EXPECT_NEAR(trayMarker.y, trayAt.y, 2);
  s.game->m_Action_UseHint.Invoke();  // any tray accepts any item
  EXPECT_FALSE(s.Active("Hud_Play/Hand_Hint"));
  EXPECT_EQ(s.game->m_Action_UseHint.Count(), 0u);
}

TEST(HudHandHint, WithNothingToPointAtShowsNoOverlay) {
  ScreensScene s(SceneOptions().Stocks(1, 0, 0));
  s.ToPlaying();
  for (auto& ref : s.game->_spawnTrivaneMgr->m_listNowMatch)
    if (GameObject* o = ref.Get()) o->SetActive(false);
  s.game->_spawnTrivaneMgr->m_listNowMatch.clear();  // every live item gone (all under a magnet, say)
  s.Hud().Hint_Hand();
  EXPECT_FALSE(s.Active("Hud_Play/Hand_Hint"));
  EXPECT_EQ(s.game->m_Action_UseHint.Count(), 0u);
}

TEST(HudMagnet, PullsTheMissingItemsOfTheFirstTrayIntoIt) {
  ScreensScene s(SceneOptions().Stocks(0, 1, 0));
  s.ToPlaying();
  s.Seconds(2);  // every tray of the wave has arrived and opened
  TrayItemCheck* tray = s.game->_trayController->Return_Tray_Not_Complete();
  ASSERT_NE(tray, nullptr);
  const std::string kind = tray->Name_Object_In_Tray;
  const int need = tray->Number_Object_To_Complete;
  ASSERT_FALSE(kind.empty());  // given a pending turn's kind and count
  Offer(s, "m_Btn_Hint_Magnet");
  s.Tap("Hud_Play/m_Btn_Hint_Magnet");
  EXPECT_EQ(s.Data().m_Number_Magnet, 0);
  EXPECT_TRUE(s.Hud().isUseMagnet);
  s.Hud().Hint_Magnet();  // a second magnet while one pulls does nothing
  s.Seconds(0.25 * need + 0.1);
  EXPECT_FALSE(s.Hud().isUseMagnet);
  s.Seconds(2);
  EXPECT_EQ(tray->Number_Now_Object, need);
  EXPECT_TRUE(tray->isComplete);
}

}  // namespace

namespace {

// One touch does one thing: a finger on an offered booster uses the booster and never lifts the item the
// bubble happens to cover.
TEST(HudBoosters, ATouchOnAnOfferOverAnItemLiftsNothing) {
  ScreensScene s(SceneOptions().Stocks(0, 1, 0));
  s.ToPlaying();
  s.Seconds(2);
  Offer(s, "m_Btn_Hint_Magnet");
  Vec2 at = s.ui->ScreenCenterOf(*s.Get("Hud_Play/m_Btn_Hint_Magnet"));
  GamePlayConfig& config = s.game->_gamePlayMgr->_gamePlayConfig;
  Camera* cam = config._mainCamera.Get();
  ASSERT_FALSE(s.game->_spawnTrivaneMgr->m_listNowMatch.empty());
  GameObject* item = s.game->_spawnTrivaneMgr->m_listNowMatch[0].Get();
  ASSERT_NE(item, nullptr);
  // Hold an item right under the bubble, where the camera sees it through the finger.
  Ray ray = cam->ScreenPointToRay(at);
  const float height = 1.0f;
  ASSERT_LT(ray.direction.y, 0.0f);
  item->GetComponent<Rigidbody>()->SetKinematic(true);
  item->SetPosition(ray.GetPoint((height - ray.origin.y) / ray.direction.y));
  s.Frames(2);
  RaycastResult hit;
  ASSERT_TRUE(s.rt.Physics().Raycast(ray, 100, config._layerCheck, hit));
  ASSERT_EQ(hit.object, item);

  s.rt.AppInput().QueueTouch(TouchPhase::Began, at);
  s.Frames(1);
  EXPECT_EQ(config._TransNowSelect.Get(), nullptr);
  EXPECT_FALSE(config._isMove);
  s.rt.AppInput().QueueTouch(TouchPhase::Ended, at);
  s.Frames(1);
  EXPECT_EQ(s.Data().m_Number_Magnet, 0) << "the booster was used";
}

}  // namespace

namespace {

int Started(ScreensScene& s, const std::string& clip) {
  auto* audio = dynamic_cast<NullAudio*>(&s.rt.Audio());
  return audio ? int(std::count(audio->started.begin(), audio->started.end(), clip)) : -1;
}

// Every action is heard: the clips the mixer was asked to start, action by action.
TEST(HudSounds, EveryActionStartsItsClip) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::None));
  s.ToStartPanel();
  s.Tap("Hud_Play/m_Play");
  EXPECT_EQ(Started(s, "button"), 1) << "a button click";
  s.Seconds(2.5);

  GamePlayConfig& config = s.game->_gamePlayMgr->_gamePlayConfig;
  Camera* cam = config._mainCamera.Get();
  GameObject* item = nullptr;
  for (auto& ref : s.game->_spawnTrivaneMgr->m_listNowMatch) {
    GameObject* o = ref.Get();
    RaycastResult hit;
    Vec3 at = cam->WorldToScreenPoint(o->Position());
    if (o && s.rt.Physics().Raycast(cam->ScreenPointToRay({at.x, at.y}), 100, config._layerCheck, hit) &&
        hit.object == o) {
      item = o;
      break;
    }
  }
  ASSERT_NE(item, nullptr);
  Vec3 at = cam->WorldToScreenPoint(item->Position());
  s.rt.AppInput().QueueTouch(TouchPhase::Began, {at.x, at.y});
  s.Frames(1);
  EXPECT_EQ(Started(s, "pick"), 1);
  s.rt.AppInput().QueueTouch(TouchPhase::Ended, {at.x, at.y});
  s.Frames(1);
  EXPECT_EQ(Started(s, "drop"), 1);

  TrayItemCheck* tray = s.game->_trayController->Return_Tray_Not_Complete();
  ASSERT_NE(tray, nullptr);
  tray->Action_With_Object(*item);
  EXPECT_EQ(Started(s, "accept"), 1);

  s.Seconds(60);
  EXPECT_EQ(Started(s, "warning"), 5) << "one tick for each of the last five seconds";
  EXPECT_EQ(Started(s, "lose"), 1) << "the time-out";
  s.Tap("Popup_TimeOut/m_Btn_Continue");
  s.Seconds(0.5);
  EXPECT_EQ(Started(s, "button"), 2);
}

// Each booster, a purchase (and one the balance cannot pay) and each way of a switch have their own clip; a
// switch's clip stands in for the plain click.
TEST(HudSounds, BoostersPurchasesAndSwitchesStartTheirClips) {
  ScreensScene s(SceneOptions().Tutorial(false).Stocks(1, 1, 1).Coins(500));
  s.ToPlaying();
  const struct {
    const char* button;
    const char* clip;
  } boosters[] = {
      {"m_Btn_Hint_Hand", "hand"}, {"m_Btn_Hint_Magnet", "magnet"}, {"m_Btn_Hint_Time", "freeze"}};
  for (const auto& booster : boosters) {
    SCOPED_TRACE(booster.button);
    EXPECT_EQ(Started(s, booster.clip), 0);
    Offer(s, booster.button);
    s.Tap(std::string("Hud_Play/") + booster.button);
    EXPECT_EQ(Started(s, booster.clip), 1);
  }
  s.Hud().Continue_Time();

  s.Tap("Hud_Play/m_Btn_Pause");
  s.Seconds(0.5);
  const int clicks = Started(s, "button");
  s.Tap("Popup_Pause/m_Btn_Music");
  EXPECT_EQ(Started(s, "toggle-off"), 1);
  s.Tap("Popup_Pause/m_Btn_Music");
  EXPECT_EQ(Started(s, "toggle-on"), 1);
  s.Tap("Popup_Pause/m_Btn_Vibration");
  EXPECT_EQ(Started(s, "toggle-off"), 2);
  EXPECT_EQ(Started(s, "button"), clicks) << "a switch is heard once, by its own clip";
  s.Tap("Popup_Pause/m_Btn_Play");
  s.Seconds(0.5);

  s.Tap("Hud_Play/m_Btn_Shop");
  s.Seconds(0.4);
  const int refusals = Started(s, "refuse");
  s.Tap("Hud_Store/bg2");
  EXPECT_EQ(Started(s, "purchase"), 1);
  s.Tap("Hud_Store/bg3");
  EXPECT_EQ(Started(s, "purchase"), 1) << "no coins left";
  EXPECT_EQ(Started(s, "refuse"), refusals + 1);
  const int coins = Started(s, "coin");
  s.Tap("Hud_Store/m_Btn_Get_Coin");
  s.Seconds(2.5);
  EXPECT_EQ(s.Data().m_Number_Coin, 100);
  EXPECT_EQ(Started(s, "coin"), coins + 1) << "the coins of a video land with a clink";
}

}  // namespace

namespace {

// The clock tells how much time is left: its bar's colour by the seconds left, and a beat of the digits in
// the last five.
TEST(HudClock, TurnsAmberThenRedAndItsDigitsBeatInTheLastFiveSeconds) {
  ScreensScene s;
  s.ToPlaying();
  HUD_Play& hud = s.Hud();
  const WaveClock& clock = hud.Clock();
  Image* bar = s.Get("Hud_Play/m_Image_Time")->GetComponent<Image>();
  GameObject* digits = s.Get("Hud_Play/m_Text_Time");
  struct Case {
    float left;
    Color color;
    bool beats;
  };
  for (const Case& c :
       {Case{40.0f, clock.m_Color_Time, false}, Case{15.5f, clock.m_Color_Time, false},
        Case{14.5f, clock.m_Color_Time_Low, false}, Case{9.5f, clock.m_Color_Time_Critical, false},
        Case{4.99f, clock.m_Color_Time_Critical, true}}) {
    SCOPED_TRACE(c.left);
    hud.m_Time_Turn = c.left + 1.0f / 60;
    s.Frames(1);
    EXPECT_EQ(bar->color.r, c.color.r);
    EXPECT_EQ(bar->color.g, c.color.g);
    EXPECT_EQ(digits->LocalScale().x > 1.05f, c.beats);
  }
}

}  // namespace

namespace {

TEST(HudSounds, TheChimeRisesASemitoneForEachTrayClosedWithinThreeSecondsOfTheLast) {
  ScreensScene s;
  SoundMgr* sound = SoundMgr::Instance(s.rt.Scene());
  ASSERT_NE(sound, nullptr);
  for (double at : {10.0, 12.0, 14.9, 15.0, 16.0, 17.0, 25.0}) sound->Play_Chime(at);
  auto* audio = dynamic_cast<NullAudio*>(&s.rt.Audio());
  ASSERT_NE(audio, nullptr);
  std::vector<std::string> chimes;
  for (const std::string& c : audio->started)
    if (c.rfind("success", 0) == 0) chimes.push_back(c);
  EXPECT_EQ(chimes, (std::vector<std::string>{"success", "success+1", "success+2", "success+3", "success+4",
                                              "success+4", "success"}));
}

}  // namespace

namespace {

// Fills each tray of the row in play with items of the kind it takes, one tray after the other, and waits
// for the row to leave and the next to come in.
void CloseRow(ScreensScene& s) {
  TrayController& row = *s.game->_trayController;
  for (int guard = 0; guard < 8; ++guard) {
    TrayItemCheck* tray = row.Return_Tray_Not_Complete();
    if (!tray) break;
    const int missing = tray->Number_Object_To_Complete - tray->Number_Now_Object;
    for (GameObject* item :
         s.game->_spawnTrivaneMgr->Get_Array_Object_With_Name(tray->Name_Object_In_Tray, missing))
      tray->Action_With_Object(*item);
    s.Seconds(0.7);  // its lid closes
  }
  s.Seconds(2.5);
}

TEST(HudRows, TheRowCounterFollowsTheLevelsRowsToTheLast) {
  ScreensScene s(SceneOptions().Level(4));  // 12 turns: three rows of four trays
  s.ToPlaying();
  s.Seconds(1);
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Row"), "Row 1/3");
  CloseRow(s);
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Row"), "Row 2/3");
  CloseRow(s);
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Row"), "Row 3/3");
  CloseRow(s);
  EXPECT_FALSE(s.game->isPlay) << "the level is won";
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Row"), "Row 3/3");
}

// Trays closed within moments of each other earn a word over the row, growing with the run; a tray alone
// none. Under reduced motion the same word comes and goes as a fade, at its own size.
TEST(HudCombo, TraysClosedInAQuickRunShowAWordByTheirCount) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    ScreensScene s(SceneOptions().Level(4));
    s.ToPlaying();
    s.Settings().Event_ReducedMotion(reduced);
    s.Seconds(1);
    TrayController& row = *s.game->_trayController;
    GameObject* word = s.Get("Hud_Play/m_Text_Combo");
    ASSERT_NE(word, nullptr);
    auto* text = word->GetComponent<Text>();
    for (const char* expected : {"", "Nice!", "Great!", "Amazing!"}) {
      SCOPED_TRACE(expected);
      TrayItemCheck* tray = row.Return_Tray_Not_Complete();
      ASSERT_NE(tray, nullptr);
      const int missing = tray->Number_Object_To_Complete - tray->Number_Now_Object;
      for (GameObject* item :
           s.game->_spawnTrivaneMgr->Get_Array_Object_With_Name(tray->Name_Object_In_Tray, missing))
        tray->Action_With_Object(*item);
      s.Seconds(0.3);
      if (*expected == 0) {
        EXPECT_EQ(word->LocalScale().x, 0.0f);
      } else {
        EXPECT_GT(word->LocalScale().x, 0.5f);
        if (reduced) {
          EXPECT_EQ(word->LocalScale().x, 1.0f) << "no swell";
        }
        EXPECT_GT(text->color.a, 0.5f);
        EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Combo"), expected);
      }
      s.Seconds(0.4);
    }
    s.Seconds(1.5);
    EXPECT_EQ(word->LocalScale().x, 0.0f) << "the word goes again";
  }
}

TEST(HudRows, CountsFromTheTurnsLeftWhenTheRowCameIn) {
  struct Case {
    int turns, leftAtRowStart, now, total;
  };
  for (const Case& c :
       {Case{4, 4, 1, 1}, Case{6, 6, 1, 2}, Case{6, 2, 2, 2}, Case{12, 8, 2, 3}, Case{12, 4, 3, 3},
        Case{51, 3, 13, 13}, Case{0, 0, 1, 1}, Case{12, 20, 1, 3}, Case{12, -1, 3, 3}}) {
    HUD_Play::Row_Count row = HUD_Play::Return_Row(c.turns, c.leftAtRowStart);
    EXPECT_EQ(row.now, c.now) << c.turns << " turns, " << c.leftAtRowStart << " left";
    EXPECT_EQ(row.total, c.total) << c.turns << " turns";
  }
  EXPECT_EQ(Ostrel::Engine::FillPlaceholders("Row {now}/{total}", HUD_Play::Row_Args({3, 7})), "Row 3/7");
}

int ActiveCount(ScreensScene& s, const std::string& path) {
  int n = 0;
  for (GameObject* o : s.rt.Scene().FindByPath(path)) n += o->ActiveInHierarchy() ? 1 : 0;
  return n;
}

// The balance shows the saved coins at once, and the coins of a closed tray count in when they land.
TEST(HudCoins, TheBalanceCountsInTheCoinsOfAClosedTrayWhenTheyLand) {
  ScreensScene s(SceneOptions().Coins(120));
  for (int i = 0; i < 60 * 5 && !s.popups->_Hud_Play; ++i) s.Frames(1);
  ASSERT_TRUE(s.popups->_Hud_Play);
  EXPECT_EQ(s.Hud().m_Text_Coin_Now->text, "$120") << "as soon as the screen opens";
  s.Frames(20);
  s.Tap("Hud_Play/m_Play");
  s.Seconds(2.5);
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Coin_Now"), "$120");

  TrayItemCheck* tray = s.game->_trayController->Return_Tray_Not_Complete();
  ASSERT_NE(tray, nullptr);
  const int missing = tray->Number_Object_To_Complete - tray->Number_Now_Object;
  for (GameObject* item :
       s.game->_spawnTrivaneMgr->Get_Array_Object_With_Name(tray->Name_Object_In_Tray, missing))
    tray->Action_With_Object(*item);
  for (int i = 0; i < 120 && s.game->m_Number_Earn_Coin == 0; ++i) s.Frames(1);  // the lid closes
  ASSERT_EQ(s.game->m_Number_Earn_Coin, 2);
  s.Frames(12);
  EXPECT_EQ(ActiveCount(s, "Hud_Play/m_Coin_Flight/Flying_Coin"), 2) << "two coins in the air";
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Coin_Now"), "$120") << "nothing counted before they land";
  s.Seconds(1);
  EXPECT_EQ(ActiveCount(s, "Hud_Play/m_Coin_Flight/Flying_Coin"), 0);
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Coin_Now"), "$122");
  EXPECT_EQ(Started(s, "coin"), 1) << "one clink as a tray's coins land";
  EXPECT_EQ(s.Data().m_Number_Coin, 120) << "earned coins are paid when the level ends, as before";

  // Spending shows at once, with the level's earnings still on top.
  s.Data().m_Number_Coin = 20;
  s.Data().Event_Coin_Change.Invoke(20);
  s.Frames(1);
  EXPECT_EQ(TextAt(s, "Hud_Play/m_Text_Coin_Now"), "$22");
}

// The win: the stars the time left earned pop in one after another, each with a higher note, then the coins
// count up from 0 to the reward.
TEST(CompletePopupShow, EarnedStarsPopInWithRisingNotesAndTheCoinsCountUpToTheReward) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::None));
  s.ToPlaying();
  s.Seconds(40);  // 41.5 s of the level's one minute gone: two stars
  s.game->m_Number_Earn_Coin = 8;
  s.game->isPlay = false;
  s.game->isCountTime = false;
  s.popups->Func_Open_Popup(s.popups->_Popup_Complete, PopupMgr::Key_Pop_Up_Complete, nullptr);
  Popup_Complete& popup = *s.popups->_Popup_Complete->GetComponent<Popup_Complete>();
  EXPECT_EQ(popup.m_Number_Star, 2);
  auto scale = [&](const char* star) { return s.Get(std::string("Popup_Complete/") + star)->LocalScale().x; };
  s.Frames(1);
  EXPECT_EQ(TextAt(s, "Popup_Complete/m_Text_Coin"), "$0");
  EXPECT_EQ(scale("m_Star_1"), 0.0f);
  s.Seconds(Popup_Complete::Star_First_Delay + 0.05);
  EXPECT_GT(scale("m_Star_1"), 0.0f);
  EXPECT_EQ(scale("m_Star_2"), 0.0f);
  EXPECT_EQ(Started(s, "star1"), 1);
  EXPECT_EQ(Started(s, "star2"), 0);
  s.Seconds(Popup_Complete::Star_Gap);
  EXPECT_EQ(Started(s, "star2"), 1);
  s.Seconds(0.5);
  const std::string midway = TextAt(s, "Popup_Complete/m_Text_Coin");
  EXPECT_NE(midway, "$0");
  EXPECT_NE(midway, "$8");
  s.Seconds(1.5);
  EXPECT_EQ(TextAt(s, "Popup_Complete/m_Text_Coin"), "$8");
  EXPECT_NEAR(scale("m_Star_1"), 1.0f, 1e-4f);
  EXPECT_NEAR(scale("m_Star_2"), 1.0f, 1e-4f);
  EXPECT_EQ(scale("m_Star_3"), 0.0f) << "a star not earned stays an empty slot";
  EXPECT_EQ(Started(s, "star3"), 0);
}

}  // namespace

namespace {

// The level's clock account behind the stars: a time-out marks the level, a revive does not clear it, and the
// next level starts afresh.
TEST(HudLevelClock, ATimeOutMarksTheLevelUntilTheNextOneStarts) {
  ScreensScene s(SceneOptions().Ads(RewardedVideoMode::None));
  s.ToPlaying();
  EXPECT_FALSE(s.Hud().Return_Clock_Ran_Out());
  EXPECT_GT(s.Hud().Return_Time_Left_Share(), 0.95f);
  s.Hud().m_Time_Turn = 0.05f;
  s.Frames(5);
  EXPECT_TRUE(s.Hud().Return_Clock_Ran_Out());
  s.Hud().Revive_Level();
  s.Frames(5);
  EXPECT_TRUE(s.Hud().Return_Clock_Ran_Out()) << "a revive keeps the mark";
  s.game->Play_Start();
  s.Frames(1);
  EXPECT_FALSE(s.Hud().Return_Clock_Ran_Out());
  EXPECT_GT(s.Hud().Return_Time_Left_Share(), 0.95f);
}

}  // namespace
