// A booster button of the play screen: pops in when offered, drains its offer timer, shows its stock or the
// video badge, and pops out when the offer runs out or the clock stops.
#pragma once

#include <cstdint>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"
#include "foundation/BehaviourController.h"
#include "game/hud/Help_Type.h"

namespace Ostrel::Trivane {

class HintButton : public OstrelBase::Base::Controller::BehaviourController {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  float timeShow = 5.0f;
  float nowTime = 0;
  Engine::Ref<Engine::Image> m_Sprite_TimeCout;
  Engine::Ref<Engine::Button> thisBtn;
  Engine::Ref<Engine::Text> m_Text_HintNumber;
  Engine::Ref<Engine::Image> m_Image_Ads;
  Help_Type _Help_Type = Help_Type::Magnet;
  bool coutTime = false;

  void OnEnable() override;
  void Update() override;
  void SetUp();

  // The saved stock of a booster kind; 0 for Gold.
  static int Return_Stock(const Engine::World& world, Help_Type type);

 private:
  int32_t popTween_ = 0;  // the running stage of the pop in or out
  bool closing_ = false;
};

}  // namespace Ostrel::Trivane
