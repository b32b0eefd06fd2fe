// The level-complete popup: the coins earned, an offer to triple them for a rewarded video, and on to the
// next level.
#pragma once

#include <cstdint>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"
#include "engine/ui/RectTransform.h"
#include "foundation/BehaviourController.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class Popup_Complete : public OstrelBase::Base::Controller::BehaviourController, public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::Ref<Engine::Text> m_Text_Coin;
  Engine::Ref<Engine::Text> m_Text_CoinExchange;
  Engine::Ref<Engine::RectTransform> _rectMid;
  Engine::Ref<Engine::Button> m_Button_Continue;
  Engine::Ref<Engine::Button> m_Button_Reward;
  int32_t numberReward = 0;

  void Init() override;
  void Awake() override;
  void Func_Continue();
  void Func_Reward_X3();

 private:
  bool paid_ = false;  // this win's reward is in the balance; a video that ends later adds nothing
};

}  // namespace Ostrel::Trivane
