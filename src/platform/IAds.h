// The rewarded-video bridge as the game calls it.
#pragma once

#include <functional>

#include "engine/core/Receiver.h"

namespace Ostrel::Trivane {

class IAds {
 public:
  virtual ~IAds() = default;
  virtual void Init() = 0;
  // The continuation runs once, when and if the player earns the reward, and only while its receiver lives.
  virtual void Show_Reward(const Engine::Receiver& receiver, std::function<void()> actionCallback) = 0;
  // No interstitial is ever shown: the continuation runs at once.
  virtual void Show_Interstitial(const Engine::Receiver& receiver, std::function<void()> actionCallback) = 0;
  virtual bool Is_Reward_Ready() = 0;
  // Bottom margin in screen pixels kept free below the playfield.
  virtual float Return_Height_Banner_OnGame() = 0;
};

}  // namespace Ostrel::Trivane
