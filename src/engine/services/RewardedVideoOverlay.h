// What a window shows while a local rewarded video plays: a full-screen panel in front of the game with a
// countdown to the reward and then a close button.
#pragma once

#include <functional>

#include "engine/core/World.h"
#include "engine/services/RewardedVideo.h"

namespace Ostrel::Engine {

class Runtime;

class RewardedVideoOverlay : public IRewardedVideoOverlay {
 public:
  explicit RewardedVideoOverlay(Runtime& rt) : rt_(rt) {}
  void Open(double secondsToReward, std::function<void()> onClose) override;
  void SetRemaining(double seconds) override;
  void ShowClose() override;
  void Close() override;

  // The overlay's root canvas ("Rewarded_Video"), empty until the first video.
  GameObject* Root() const { return root_.Get(); }

  static constexpr int SortOrder = 10000;

 private:
  void Build();
  Runtime& rt_;
  ObjectRef root_;
  ObjectRef countdown_;
  ObjectRef bar_;
  ObjectRef close_;
  std::function<void()> onClose_;
  double total_ = 0;
  // The whole seconds the countdown shows (-1 while it says the video is playing), NothingShown before any.
  static constexpr int NothingShown = -2;
  int shownSeconds_ = NothingShown;
};

}  // namespace Ostrel::Engine
