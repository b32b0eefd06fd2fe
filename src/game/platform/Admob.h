// The adapter between the game's ad bridge and the rewarded-video service.
#pragma once

#include "game/platform/IAds.h"

namespace Ostrel::Trivane {

class Admob : public IAds {
 public:
  void Init() override {}
  void Show_Reward(std::function<void()>) override {}
  void Show_Interstitial(std::function<void()> actionCallback) override {
    if (actionCallback) actionCallback();
  }
  bool Is_Reward_Ready() override { return false; }
  float Return_Height_Banner_OnGame() override { return 50.0f; }
};

}  // namespace Ostrel::Trivane
