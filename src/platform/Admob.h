// The adapter between the game's ad bridge and the rewarded-video service: keeps one video loaded and runs
// the waiting continuation when the player earns the reward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/services/RewardedVideo.h"
#include "platform/IAds.h"

namespace Ostrel::Engine {
class Component;
class Runtime;
}  // namespace Ostrel::Engine

namespace Ostrel::Trivane {

class Admob : public IAds {
 public:
  std::shared_ptr<Engine::RewardedVideo> m_rewardedAd;
  std::function<void()> m_actionCallBack;

  // Shows the videos of the owner's rewarded-video service and schedules its retries on its tweens; the
  // video events and retries belong to the owner.
  explicit Admob(const Engine::Component& owner);
  ~Admob() override;

  void Init() override;
  void Show_Reward(const Engine::Receiver& receiver, std::function<void()> actionCallback) override;
  void Show_Interstitial(const Engine::Receiver& receiver, std::function<void()> actionCallback) override;
  bool Is_Reward_Ready() override;
  float Return_Height_Banner_OnGame() override { return 50.0f; }

  // Game seconds before the next load after that many failed loads in a row: 2, 4, 8, ... at most 60.
  static float Return_Retry_Delay(int failuresInRow);
  int Failed_Loads_In_Row() const { return failuresInRow_; }
  bool Is_Retry_Pending() const;

  // The fixed request that goes with every load.
  static Engine::AdRequest Build_Request();

 private:
  Engine::IRewardedVideoService* Service() const;
  void Create_And_Load_Rewarded_Ad();
  void Stop_Listening();
  void Schedule_Retry();
  void Cancel_Retry();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward(const Engine::AdReward& reward);
  void HandleRewardedAdClosed();

  // This adapter's handlers on the current video's events, taken off when the video is replaced or the
  // adapter goes.
  struct Listening {
    uint64_t loaded = 0, failedToLoad = 0, opening = 0, failedToShow = 0, reward = 0, closed = 0;
  };

  Engine::Runtime& runtime_;
  Engine::Receiver owner_;
  Engine::Receiver actionReceiver_;
  Listening listening_;
  std::string rewardedUnitId_;
  int failuresInRow_ = 0;
  int32_t retryTimer_ = 0;
};

}  // namespace Ostrel::Trivane
