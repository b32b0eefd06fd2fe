// The rate prompt: rate now (store page) or later; either way the level-complete popup follows.
#pragma once

#include "game/screens/IPopUp.h"
#include "platform/Component.h"
#include "platform/World.h"
#include "platform/ui/Button.h"

namespace Ostrel::Trivane {

class Popup_Rate : public Engine::Component, public IPopUp {
 public:
  Engine::Ref<Engine::Button> m_Btn_Rate;
  Engine::Ref<Engine::Button> m_Btn_Later;

  void Init() override {}
  void Awake() override;
  void Click_Rate();
  void Click_Later();
};

}  // namespace Ostrel::Trivane
