// The time-out popup: more time for a rewarded video, or give up and see the level-failed popup.
#pragma once

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/NodeFields.h"
#include "foundation/BehaviourController.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class Popup_TimeOut
    : public Engine::Handles<Popup_TimeOut, OstrelBase::Base::Controller::BehaviourController>,
      public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::Ref<Engine::Button> m_Btn_Continue;
  Engine::Ref<Engine::Button> m_Btn_Reward;

  static Engine::HandlerList Message_Handlers();
  void Init() override;
  void Awake() override;
  void Show_Continue();
  void Click_Reward();
  void Click_Continue();
};

}  // namespace Ostrel::Trivane
