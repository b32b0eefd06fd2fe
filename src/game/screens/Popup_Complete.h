// The level-complete popup: stars for the time left, the coins earned counting up, an offer to triple them
// for a rewarded video, and on to the next level.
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
  Engine::ObjectRef m_Star_1;
  Engine::ObjectRef m_Star_2;
  Engine::ObjectRef m_Star_3;
  Engine::ObjectRef m_New_Best;  // "New best!": a replayed level beat the stars it had
  int32_t numberReward = 0;
  int m_Number_Star = 3;  // the stars this win earned

  // Stars by the share of the level's clock left at the win: three from half of it, two from a fifth, else
  // one; a level whose clock ran out (and was revived) earns one whatever is left.
  static constexpr float Star_Three_Time_Left = 0.5f;
  static constexpr float Star_Two_Time_Left = 0.2f;
  static int Return_Stars(float timeLeftShare, bool clockRanOut);

  // The opening show: the stars pop in one after another, then the coins count up from 0 to the reward.
  static constexpr float Star_First_Delay = 0.3f;
  static constexpr float Star_Gap = 0.28f;
  static constexpr float Star_Pop_Seconds = 0.3f;
  static constexpr float Coin_Count_Seconds = 0.7f;

  void Init() override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Func_Continue();
  void Func_Reward_X3();

 private:
  Engine::GameObject* Star(int index) const;
  void Show_Coin(int value);

  bool paid_ = false;  // this win's reward is in the balance; a video that ends later adds nothing
  float shown_ = 0;    // seconds since the popup opened
  int starsPopped_ = 0;
  int coinShown_ = 0;
  float coinCount_ = 0;  // coins counted so far, with the fraction of the next
  bool counted_ = false;
};

}  // namespace Ostrel::Trivane
