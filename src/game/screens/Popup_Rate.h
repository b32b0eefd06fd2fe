// The rate prompt: rate now (store page) or later; either way the level-complete popup follows.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/NodeFields.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class Popup_Rate : public Engine::Component, public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::Ref<Engine::Button> m_Btn_Rate;
  Engine::Ref<Engine::Button> m_Btn_Later;

  void Init() override {}
  void Awake() override;
  void Click_Rate();
  void Click_Later();
};

}  // namespace Ostrel::Trivane
