// Loading, showing and paying out rewarded videos, with a growing retry after failed loads.
#include "platform/Admob.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/services/AppSettings.h"

namespace Ostrel::Trivane {

using Engine::Log;

// Keeps one rewarded video at hand. Init starts the service and loads the first video, closing a
// video loads the next, and a failed load starts a timer that loads again; the three paths meet in
// Create_And_Load_Rewarded_Ad, which moves the listeners from the old video to the new.
// Show_Reward parks the continuation with its receiver and HandleUserEarnedReward takes it out and
// runs it, so one continuation waits at a time and a new request replaces the one before.
Admob::Admob(const Engine::Component& owner) : runtime_(owner.GetRuntime()), owner_(owner) {}

Engine::IRewardedVideoService* Admob::Service() const {
  return runtime_.Service<Engine::IRewardedVideoService>();
}

// The retry and the video's handlers capture this adapter, and the owner they are tied to may
// outlive it, so both have to be taken off here.
Admob::~Admob() {
  Cancel_Retry();
  Stop_Listening();
}

Engine::AdRequest Admob::Build_Request() {
  Engine::AdRequest r;
  r.testDevices = {"5.1.0", "0123456789ABCDEF0123456789ABCDEF"};
  r.keywords = {"game"};
  r.gender = Engine::AdGender::Male;
  r.birthYear = 1985;
  r.birthMonth = 1;
  r.birthDay = 1;
  r.childDirectedGiven = true;
  r.childDirected = false;
  r.extras = {{"color_bg", "9B30FF"}};
  return r;
}

void Admob::Init() {
  Engine::IRewardedVideoService* service = Service();
  if (!service) {
    Log::Error("no rewarded-video service: rewarded videos are off");
    return;
  }
  std::string appId;
  if (auto* settings = runtime_.Service<Engine::AppSettings>()) {
    appId = settings->adsAppId;
    // Kept in a member because each later load, after a close or a retry, asks for the same unit
    // again.
    rewardedUnitId_ = settings->rewardedUnitId;
  } else {
    Log::Warning("no app settings: the ad service starts without its identifiers");
  }
  service->SetPauseAppWhileShowing(true);
  service->Initialize(appId);
  Create_And_Load_Rewarded_Ad();
}

void Admob::Create_And_Load_Rewarded_Ad() {
  Engine::IRewardedVideoService* service = Service();
  if (!service) return;
  // Events of a video that is no longer the current one are not ours to act on.
  Stop_Listening();
  m_rewardedAd = service->CreateRewardedVideo(rewardedUnitId_);
  Engine::RewardedVideo& video = *m_rewardedAd;
  // The handlers go on before LoadAd, so a result reported from within that call still reaches
  // them. Each returned id is kept, as Stop_Listening needs it to take the handler off again.
  listening_.loaded = video.OnAdLoaded.AddOwnedBy(owner_, [this] { HandleRewardedAdLoaded(); });
  listening_.failedToLoad = video.OnAdFailedToLoad.AddOwnedBy(
      owner_, [this](const std::string& m) { HandleRewardedAdFailedToLoad(m); });
  listening_.opening = video.OnAdOpening.AddOwnedBy(owner_, [this] { HandleRewardedAdOpening(); });
  listening_.failedToShow = video.OnAdFailedToShow.AddOwnedBy(
      owner_, [this](const std::string& m) { HandleRewardedAdFailedToShow(m); });
  listening_.reward = video.OnUserEarnedReward.AddOwnedBy(
      owner_, [this](const Engine::AdReward& r) { HandleUserEarnedReward(r); });
  listening_.closed = video.OnAdClosed.AddOwnedBy(owner_, [this] { HandleRewardedAdClosed(); });
  video.LoadAd(Build_Request());
}

void Admob::Stop_Listening() {
  if (!m_rewardedAd) return;
  Engine::RewardedVideo& video = *m_rewardedAd;
  video.OnAdLoaded.Remove(listening_.loaded);
  video.OnAdFailedToLoad.Remove(listening_.failedToLoad);
  video.OnAdOpening.Remove(listening_.opening);
  video.OnAdFailedToShow.Remove(listening_.failedToShow);
  video.OnUserEarnedReward.Remove(listening_.reward);
  video.OnAdClosed.Remove(listening_.closed);
  // The ids belong to that video alone; cleared, they cannot be used on the next one.
  listening_ = {};
}

void Admob::HandleRewardedAdLoaded() {
  // A success ends the run of failures, so the next failure waits the shortest delay again.
  failuresInRow_ = 0;
  Log::Info("HandleRewardedAdLoaded event received");
}

void Admob::HandleRewardedAdFailedToLoad(const std::string& message) {
  Log::Info("HandleRewardedAdFailedToLoad event received with message: " + message);
  // A failed load is retried after a growing delay, so videos come back once the service recovers.
  ++failuresInRow_;
  // The count already includes this failure, so the first one waits Return_Retry_Delay(1), 2
  // seconds.
  Schedule_Retry();
}

void Admob::HandleRewardedAdOpening() { Log::Info("HandleRewardedAdOpening event received"); }

void Admob::HandleRewardedAdFailedToShow(const std::string& message) {
  Log::Info("HandleRewardedAdFailedToShow event received with message: " + message);
}

void Admob::HandleUserEarnedReward(const Engine::AdReward&) {
  Log::Info("HandleRewardedAdRewarded event received for ");
  // Cleared before running, so a continuation that asks for another video keeps that one.
  std::function<void()> action = std::move(m_actionCallBack);
  // A moved-from std::function may still hold something, so it is emptied explicitly.
  m_actionCallBack = nullptr;
  // A screen that is gone by the time the reward comes has nothing left to pay into.
  if (action && actionReceiver_.Alive()) action();
}

void Admob::HandleRewardedAdClosed() {
  Log::Info("HandleRewardedAdClosed event received");
  // A retry still waiting would replace the video that is about to be loaded here.
  Cancel_Retry();
  Create_And_Load_Rewarded_Ad();
}

float Admob::Return_Retry_Delay(int failuresInRow) {
  float delay = 2.0f;
  // Doubles once for each failure after the first: five failures give 32, six give 64, cut to 60
  // below. Stopping at 60 also keeps a long run of failures from growing the value further.
  for (int i = 1; i < failuresInRow && delay < 60.0f; ++i) delay *= 2.0f;
  return std::min(delay, 60.0f);
}

void Admob::Schedule_Retry() {
  // At most one retry waits: a second timer would replace the video the first had just begun to
  // load.
  Cancel_Retry();
  float delay = Return_Retry_Delay(failuresInRow_);
  retryTimer_ = runtime_.Tweens().Start(owner_, delay, Engine::Ease::Linear, {}, [this] {
    // The timer has run out by itself; with the id cleared first, a later Cancel_Retry does not
    // try to cancel a finished tween.
    retryTimer_ = 0;
    Create_And_Load_Rewarded_Ad();
  });
}

void Admob::Cancel_Retry() {
  if (retryTimer_) runtime_.Tweens().Cancel(retryTimer_);
  retryTimer_ = 0;
}

// The id is cleared by the continuation and by Cancel_Retry; a tween that ends in another way
// leaves it set, so the tween itself is asked too.
bool Admob::Is_Retry_Pending() const { return retryTimer_ && runtime_.Tweens().IsRunning(retryTimer_); }

void Admob::Show_Reward(const Engine::Receiver& receiver, std::function<void()> actionCallback) {
  // Stored before Show, so a reward reported from within that call finds its continuation.
  m_actionCallBack = std::move(actionCallback);
  actionReceiver_ = receiver;
  if (m_rewardedAd)
    m_rewardedAd->Show();
  else
    Log::Info("HandleRewardedAdFailedToShow event received with message: no rewarded video");
}

void Admob::Show_Interstitial(const Engine::Receiver& receiver, std::function<void()> actionCallback) {
  if (actionCallback && receiver.Alive()) actionCallback();
}

bool Admob::Is_Reward_Ready() { return m_rewardedAd && m_rewardedAd->IsLoaded(); }

}  // namespace Ostrel::Trivane
