// The level-failed popup: pays the coins earned and restarts the same level.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class Popup_End : public Engine::Component, public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::Ref<Engine::Text> m_Text_Coin;
  Engine::Ref<Engine::RectTransform> m_midRect;
  Engine::Ref<Engine::Button> m_Btn_TryAgain;

  void Init() override;
  void Awake() override;
  void Func_TryAgain();

 private:
  bool paid_ = false;
};

}  // namespace Ostrel::Trivane
