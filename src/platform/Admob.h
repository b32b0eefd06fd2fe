// The adapter between the game's ad bridge and the rewarded-video service: keeps one video loaded and runs
// the waiting continuation when the player earns the reward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/IAds.h"
#include "engine/services/RewardedVideo.h"

namespace Ostrel::Engine {
class Runtime;
}

namespace Ostrel::Trivane {

class Admob : public IAds {
 public:
  std::shared_ptr<Engine::RewardedVideo> m_rewardedAd;
  std::function<void()> m_actionCallBack;

  // Shows the videos of that runtime's rewarded-video service and schedules its retries on its tweens.
  explicit Admob(Engine::Runtime& runtime);
  ~Admob() override;

  void Init() override;
  void Show_Reward(std::function<void()> actionCallback) override;
  void Show_Interstitial(std::function<void()> actionCallback) override;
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
  void Schedule_Retry();
  void Cancel_Retry();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward(const Engine::AdReward& reward);
  void HandleRewardedAdClosed();

  Engine::Runtime& runtime_;
  std::string rewardedUnitId_;
  int failuresInRow_ = 0;
  int32_t retryTimer_ = 0;
  std::shared_ptr<int> alive_;  // timers and video events hold a weak copy, so a dead adapter hears nothing
};

}  // namespace Ostrel::Trivane
