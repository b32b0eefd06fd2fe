// The ad facade every screen calls; forwards to the adapter it creates on first activation.
#pragma once

#include <memory>

#include "foundation/SingletonBehaviour.h"
#include "platform/IAds.h"

namespace Ostrel::Trivane {

class AdsControl : public OstrelBase::Base::DesignPattern::SingletonBehaviour<AdsControl>, public IAds {
 public:
  std::unique_ptr<IAds> _ads;

  void Awake() override { Init(); }
  void Init() override;
  void Show_Reward(const Engine::Receiver& receiver, std::function<void()> actionCallback) override;
  void Show_Interstitial(const Engine::Receiver& receiver, std::function<void()> actionCallback) override;
  bool Is_Reward_Ready() override;
  float Return_Height_Banner_OnGame() override;
};

}  // namespace Ostrel::Trivane
