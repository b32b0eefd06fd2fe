// The rewarded-video bridge over the local service: loading, showing, paying out once, retrying failed loads,
// and every event arriving inside a frame on the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/services/AppSettings.h"
#include "engine/services/RewardedVideo.h"
#include "engine/services/RewardedVideoOverlay.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "platform/Admob.h"
#include "platform/AdsControl.h"
#include "unit/SourceStrings.h"

using namespace Ostrel;
using Engine::LocalRewardedVideoService;
using Engine::ManualAdEvent;
using Engine::RewardedVideoMode;

namespace {

// Drives the rewarded-video bridge through a real runtime and the local video service, with no
// screen or network. The constructor installs the service, then the settings, then the log
// capture, and only then creates the AdsControl component, which starts its first load while it is
// being created. Tests then call the bridge, advance time in frames of 1/60 s, and judge the
// result by the service's counters and the captured log lines. In Manual mode the tests queue the
// service's events themselves. The last two tests leave the bridge out and check the player's
// overlay and the timing settings directly.
class AdsFixture {
 public:
  explicit AdsFixture(RewardedVideoMode mode) : rt(7) {
    Engine::LocalRewardedVideoSettings settings;
    settings.mode = mode;
    service = LocalRewardedVideoService::Install(rt, settings);
    auto app = std::make_shared<Engine::AppSettings>();
    app->adsAppId = "app-under-test";
    app->rewardedUnitId = "unit-under-test";
    rt.SetService<Engine::AppSettings>(app);
    Engine::Log::SetCapture(&log);
    ads = &rt.Scene().CreateObject("AdsControl").AddComponent<Trivane::AdsControl>();
  }
  // The log vector is a member and is destroyed before rt, so the capture has to end here, or a
  // line logged while the runtime shuts down would go into a dead vector.
  ~AdsFixture() { Engine::Log::SetCapture(nullptr); }

  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest whole frame: 0.45 s is 27 frames and 0.1 s is 6, so the two
    // together stand at frame 33, or 0.55 s.
    for (int i = 0, n = int(s * 60 + 0.5); i < n; ++i) rt.Frame(1.0f / 60.0f);
  }
  void Frame() { rt.Frame(1.0f / 60.0f); }
  Trivane::Admob& Adapter() { return *dynamic_cast<Trivane::Admob*>(ads->_ads.get()); }
  // Counts whole lines only, so the trailing space in "HandleRewardedAdRewarded event received for
  // " is part of the match.
  int Count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
  // Queues one event and runs the frame that delivers it. A refusal fails the test but returns
  // only from this helper, so the caller carries on without that frame.
  void Manual(ManualAdEvent e) {
    std::string error;
    ASSERT_TRUE(service->QueueManual(e, error)) << error;
    Frame();
  }

  // Declared first so that it is built before the service installed on it and outlives the other
  // members.
  Engine::Runtime rt;
  std::shared_ptr<LocalRewardedVideoService> service;
  std::vector<std::string> log;
  // Not owned: the component belongs to an object in the scene of rt.
  Trivane::AdsControl* ads = nullptr;
};

TEST(AdsBridge, ReadyModeLoadsAfterHalfASecondThenPlaysOneSecondAndLoadsANewVideo) {
  AdsFixture f(RewardedVideoMode::Ready);
  EXPECT_TRUE(f.service->Initialized());
  EXPECT_EQ(f.service->AppId(), "app-under-test");
  EXPECT_TRUE(f.service->PausesAppWhileShowing());
  EXPECT_EQ(f.ads->Return_Height_Banner_OnGame(), 50.0f);  // also before anything has loaded

  // 27 frames, just short of the half second a load takes; the next 6 frames pass it.
  f.Seconds(0.45);
  EXPECT_FALSE(f.ads->Is_Reward_Ready());
  f.Seconds(0.1);
  EXPECT_TRUE(f.ads->Is_Reward_Ready());
  EXPECT_EQ(f.Count("HandleRewardedAdLoaded event received"), 1);

  int paid = 0;
  f.ads->Show_Reward(*f.ads, [&] { ++paid; });
  // Readiness ends with the call itself, before a frame has run.
  EXPECT_FALSE(f.ads->Is_Reward_Ready());
  f.Seconds(0.9);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(f.Count("HandleRewardedAdOpening event received"), 1);
  // 54 and 9 frames make 1.05 s since the call, just past the one second of play, so reward and
  // close have both arrived.
  f.Seconds(0.15);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(f.Count("HandleRewardedAdRewarded event received for "), 1);
  EXPECT_EQ(f.Count("HandleRewardedAdClosed event received"), 1);

  // A new video object, not ready until it has loaded.
  EXPECT_EQ(f.service->LoadCount(), 2);
  EXPECT_FALSE(f.ads->Is_Reward_Ready());
  f.Seconds(0.55);
  EXPECT_TRUE(f.ads->Is_Reward_Ready());
  EXPECT_EQ(paid, 1);
}

TEST(AdsBridge, EveryLoadGoesWithTheFixedRequest) {
  AdsFixture f(RewardedVideoMode::Ready);
  // No frame has run yet: this is the request sent while the fixture was being built.
  const Engine::AdRequest& r = f.service->LastRequest();
  EXPECT_EQ(r.testDevices, (std::vector<std::string>{"5.1.0", "0123456789ABCDEF0123456789ABCDEF"}));
  EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
  EXPECT_EQ(r.gender, Engine::AdGender::Male);
  EXPECT_EQ(r.birthYear, 1985);
  EXPECT_EQ(r.birthMonth, 1);
  EXPECT_EQ(r.birthDay, 1);
  // Two fields keep an explicit "no" apart from an answer that was not given.
  EXPECT_TRUE(r.childDirectedGiven);
  EXPECT_FALSE(r.childDirected);
  ASSERT_EQ(r.extras.size(), 1u);
  EXPECT_EQ(r.extras[0].first, "color_bg");
  EXPECT_EQ(r.extras[0].second, "9B30FF");
}

TEST(AdsBridge, RewardContinuationRunsOnceAndOnlyTheLastOneWaiting) {
  AdsFixture f(RewardedVideoMode::Manual);
  f.Manual(ManualAdEvent::Loaded);
  ASSERT_TRUE(f.ads->Is_Reward_Ready());

  int first = 0, second = 0;
  f.ads->Show_Reward(*f.ads, [&] { ++first; });
  f.ads->Show_Reward(*f.ads, [&] { ++second; });  // replaces the first while no reward has come
  f.Frame();
  f.Manual(ManualAdEvent::Reward);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  f.Manual(ManualAdEvent::Reward);  // a second reward event finds nothing waiting
  EXPECT_EQ(second, 1);
  EXPECT_EQ(f.Count("HandleRewardedAdRewarded event received for "), 2);

  // Closed without a reward: the continuation waits, unrun, and the next video has to load first.
  f.Manual(ManualAdEvent::Closed);
  EXPECT_FALSE(f.ads->Is_Reward_Ready());
  f.Manual(ManualAdEvent::Loaded);
  EXPECT_TRUE(f.ads->Is_Reward_Ready());
}

TEST(AdsBridge, AContinuationWhoseScreenIsGoneByTheRewardIsDropped) {
  AdsFixture f(RewardedVideoMode::Manual);
  f.Manual(ManualAdEvent::Loaded);
  auto& screen = f.rt.Scene().CreateObject("Screen").AddComponent<Engine::Component>();
  int paid = 0;
  f.ads->Show_Reward(screen, [&] { ++paid; });
  // The frame after Destroy lets the removal take effect before the reward is queued. The reward
  // event itself still reaches the bridge and is logged; only the continuation is dropped.
  f.rt.Scene().Destroy(&screen.Owner());
  f.Frame();
  f.Manual(ManualAdEvent::Reward);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(f.Count("HandleRewardedAdRewarded event received for "), 1);
}

TEST(AdsBridge, ShowingWithoutALoadedVideoFailsLaterAndPaysNothing) {
  AdsFixture f(RewardedVideoMode::Manual);
  int paid = 0;
  f.ads->Show_Reward(*f.ads, [&] { ++paid; });
  // The refusal is queued like other events, so nothing is logged until the next frame.
  EXPECT_EQ(
      f.Count("HandleRewardedAdFailedToShow event received with message: The ad is not ready to be shown."),
      0);
  f.Frame();
  EXPECT_EQ(
      f.Count("HandleRewardedAdFailedToShow event received with message: The ad is not ready to be shown."),
      1);
  EXPECT_EQ(paid, 0);
}

TEST(AdsBridge, EventsArriveInsideAFrameOnTheMainThread) {
  AdsFixture f(RewardedVideoMode::Manual);
  const auto main = std::this_thread::get_id();
  bool inFrame = false, ranOutside = false, ranOffThread = false;
  int calls = 0;
  // inFrame holds from the Input phase to the Destruction phase, so a handler run directly from
  // Show_Reward or QueueManual would be caught as outside.
  f.rt.OnPhase(Engine::FramePhase::Input, [&](float) { inFrame = true; });
  f.rt.OnPhase(Engine::FramePhase::Destruction, [&](float) { inFrame = false; });
  auto* video = f.Adapter().m_rewardedAd.get();
  ASSERT_NE(video, nullptr);
  auto note = [&] {
    ++calls;
    ranOutside |= !inFrame;
    ranOffThread |= std::this_thread::get_id() != main;
  };
  video->OnAdLoaded.AddUnowned(note);
  video->OnAdOpening.AddUnowned(note);
  video->OnUserEarnedReward.AddUnowned([&](const Engine::AdReward&) { note(); });
  video->OnAdClosed.AddUnowned(note);

  std::string error;
  ASSERT_TRUE(f.service->QueueManual(ManualAdEvent::Loaded, error));
  EXPECT_EQ(calls, 0);  // queued, not delivered from inside the call
  f.Frame();
  f.ads->Show_Reward(*f.ads, [] {});
  // Still only the load: the opening event waits for the next frame.
  EXPECT_EQ(calls, 1);
  f.Frame();
  ASSERT_TRUE(f.service->QueueManual(ManualAdEvent::Reward, error));
  ASSERT_TRUE(f.service->QueueManual(ManualAdEvent::Closed, error));
  f.Frame();
  // Loaded, opening, reward and closed, once each.
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(ranOutside);
  EXPECT_FALSE(ranOffThread);
}

TEST(AdsBridge, ManualEventsAreRefusedInOtherModes) {
  AdsFixture f(RewardedVideoMode::Ready);
  std::string error;
  EXPECT_FALSE(f.service->QueueManual(ManualAdEvent::Loaded, error));
  EXPECT_NE(error.find("--ads manual"), std::string::npos);

  Engine::LocalRewardedVideoSettings manual;
  manual.mode = RewardedVideoMode::Manual;
  // Built without a runtime or a bridge, so no video has been created and the refusal has a
  // different reason from the one above.
  LocalRewardedVideoService bare(manual, [] { return 0.0; });
  error.clear();
  EXPECT_FALSE(bare.QueueManual(ManualAdEvent::Loaded, error));
  EXPECT_NE(error.find("no rewarded video"), std::string::npos);
}

TEST(AdsBridge, RetryDelayDoublesFromTwoSecondsUpToAMinute) {
  // The delay is 2 to the power of the failures, capped at 60: five give 32, six would give 64 and
  // so give 60. The entry for 40 checks that a long run of failures stays at the cap.
  const std::vector<std::pair<int, float>> table{{1, 2},  {2, 4},  {3, 8},  {4, 16},
                                                 {5, 32}, {6, 60}, {7, 60}, {40, 60}};
  for (auto [failures, delay] : table)
    EXPECT_EQ(Trivane::Admob::Return_Retry_Delay(failures), delay) << failures;
}

TEST(AdsBridge, NoneModeRetriesOnAGrowingScheduleAndNeverBecomesReady) {
  AdsFixture f(RewardedVideoMode::None);
  // Loads at 0, then each failure (0.5 s after its load) waits 2, 4, 8 ... seconds.
  std::vector<double> loadTimes;
  int seen = f.service->LoadCount();
  loadTimes.push_back(0);
  // 200 s is enough for eight loads, at about 0, 2.5, 7, 15.5, 32, 64.5, 125 and 185.5 s.
  for (int frame = 0; frame < 60 * 200; ++frame) {
    f.Frame();
    EXPECT_FALSE(f.ads->Is_Reward_Ready());
    if (f.service->LoadCount() != seen) {
      seen = f.service->LoadCount();
      loadTimes.push_back(f.rt.AppClock().time);
    }
  }
  // The loop below reads up to loadTimes[7], so it must not run with fewer entries.
  ASSERT_GE(loadTimes.size(), 8u);
  // Each gap is the half second until the load fails plus the retry delay.
  const double expectedGaps[] = {2.5, 4.5, 8.5, 16.5, 32.5, 60.5, 60.5};
  // A new load is noticed only at the end of a frame; 0.05 s allows three frames of drift.
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_NEAR(loadTimes[i + 1] - loadTimes[i], expectedGaps[i], 0.05) << i;
  EXPECT_GE(f.Count("HandleRewardedAdFailedToLoad event received with message: No fill."), 7);
}

TEST(AdsBridge, AVideoBecomesReadyAgainOnceTheServiceRecovers) {
  AdsFixture f(RewardedVideoMode::Manual);
  f.Manual(ManualAdEvent::Failed);
  EXPECT_TRUE(f.Adapter().Is_Retry_Pending());
  EXPECT_EQ(f.service->LoadCount(), 1);
  // 1.9 s and then 0.2 s bracket the 2 s delay from both sides; the same is done below for 4 s.
  f.Seconds(1.9);
  EXPECT_EQ(f.service->LoadCount(), 1);
  f.Seconds(0.2);
  EXPECT_EQ(f.service->LoadCount(), 2);  // 2 s after the failure
  f.Manual(ManualAdEvent::Failed);
  f.Seconds(3.9);
  EXPECT_EQ(f.service->LoadCount(), 2);
  f.Seconds(0.2);
  EXPECT_EQ(f.service->LoadCount(), 3);  // then 4 s
  f.Manual(ManualAdEvent::Loaded);
  EXPECT_TRUE(f.ads->Is_Reward_Ready());
  EXPECT_EQ(f.Adapter().Failed_Loads_In_Row(), 0);
  // After a success the schedule starts again at 2 s.
  f.Manual(ManualAdEvent::Closed);
  f.Manual(ManualAdEvent::Failed);
  // Read after the close and the failure, so only the retry is counted. Had the earlier two
  // failures still counted, this third one would wait 8 s and the check would fail.
  const int before = f.service->LoadCount();
  f.Seconds(2.1);
  EXPECT_EQ(f.service->LoadCount(), before + 1);
}

TEST(AdsBridge, InterstitialRunsItsContinuationAtOnceAfterItsLogLine) {
  AdsFixture f(RewardedVideoMode::Ready);
  std::vector<std::string> order;
  // Records the newest log line at the moment the continuation runs, which proves the order; no
  // frame runs, so the call must be synchronous.
  f.ads->Show_Interstitial(*f.ads, [&] { order.push_back(f.log.empty() ? "" : f.log.back()); });
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "Show Inter");
  const std::size_t lines = f.log.size();
  // An empty continuation is allowed and still logs its one line.
  f.ads->Show_Interstitial(*f.ads, nullptr);
  EXPECT_EQ(f.log.size(), lines + 1);
  EXPECT_EQ(f.log.back(), "Show Inter");
}

TEST(AdsBridge, WithoutAServiceTheBridgeIsNeverReadyAndSaysSo) {
  Engine::Runtime rt(3);
  std::vector<std::string> log;
  Engine::Log::SetCapture(&log);
  auto& ads = rt.Scene().CreateObject("AdsControl").AddComponent<Trivane::AdsControl>();
  // Capture covers only the creation of the component, so the message checked at the end must have
  // been logged there.
  Engine::Log::SetCapture(nullptr);
  int paid = 0;
  ads.Show_Reward(ads, [&] { ++paid; });
  rt.Frame(1.0f / 60.0f);
  EXPECT_FALSE(ads.Is_Reward_Ready());
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(ads.Return_Height_Banner_OnGame(), 50.0f);
  EXPECT_TRUE(
      std::any_of(log.begin(), log.end(), [](auto& l) { return l.find("no rewarded-video") != l.npos; }));
}

TEST(AdsOverlay, AWindowedPlayerWatchesACountdownThenClosesTheVideo) {
  Engine::Runtime rt(9);
  Ostrel::Testing::InstallSourceStrings(rt);
  Engine::UiSystem& ui = Engine::InstallUi(rt);
  auto settings = Engine::LocalRewardedVideoSettings::ForRun(RewardedVideoMode::Ready, true, false);
  EXPECT_TRUE(settings.closeByPlayer);
  auto service = LocalRewardedVideoService::Install(rt, settings);
  auto overlay = std::make_unique<Engine::RewardedVideoOverlay>(rt);
  // Taken before the overlay is moved into the service, which owns it from then on.
  Engine::RewardedVideoOverlay* view = overlay.get();
  service->SetOverlay(std::move(overlay));
  service->Initialize("app");
  auto video = service->CreateRewardedVideo("unit");
  int rewards = 0, closes = 0;
  video->OnUserEarnedReward.AddUnowned([&](const Engine::AdReward&) { ++rewards; });
  video->OnAdClosed.AddUnowned([&] { ++closes; });
  video->LoadAd({});
  auto frames = [&](double s) {
    for (int i = 0, n = int(s * 60 + 0.5); i < n; ++i) rt.Frame(1.0f / 60.0f);
  };
  frames(0.6);
  ASSERT_TRUE(video->IsLoaded());
  video->Show();
  frames(0.1);
  ASSERT_NE(view->Root(), nullptr);
  EXPECT_TRUE(view->Root()->ActiveInHierarchy());
  Engine::GameObject* close = view->Root()->Find("Close");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->ActiveInHierarchy());
  EXPECT_EQ(view->Root()->Find("Countdown")->GetComponent<Engine::Text>()->text, "Reward in 5");
  // Added to the 0.1 s already shown, this takes the video just past its full play time.
  frames(settings.playSeconds);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closes, 0);  // waits for the player
  ASSERT_TRUE(close->ActiveInHierarchy());
  Engine::Vec2 at = ui.ScreenCenterOf(*close);
  // Press and release go in separate frames, at the centre of the button, as a real tap would.
  rt.AppInput().QueueTouch(Engine::TouchPhase::Began, at);
  rt.Frame(1.0f / 60.0f);
  rt.AppInput().QueueTouch(Engine::TouchPhase::Ended, at);
  frames(0.1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(view->Root()->ActiveInHierarchy());
}

TEST(AdsOverlay, AutomationRunsKeepTheContractTimingsInAWindowToo) {
  // Same mode and window as the overlay test; only the last argument differs, and it turns off the
  // wait for the player's tap and gives the half-second load and one-second play that the bridge
  // tests count on.
  auto driven = Engine::LocalRewardedVideoSettings::ForRun(RewardedVideoMode::Ready, true, true);
  EXPECT_FALSE(driven.closeByPlayer);
  EXPECT_EQ(driven.playSeconds, 1.0);
  EXPECT_EQ(driven.loadSeconds, 0.5);
  auto headless = Engine::LocalRewardedVideoSettings::ForRun(RewardedVideoMode::None, false, true);
  EXPECT_FALSE(headless.closeByPlayer);
  EXPECT_EQ(headless.mode, RewardedVideoMode::None);
}

}  // namespace
