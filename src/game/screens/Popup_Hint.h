// A placeholder screen that nothing opens.
#pragma once

#include "game/screens/IPopUp.h"
#include "platform/Component.h"
#include "platform/Log.h"

namespace Ostrel::Trivane {

class Popup_Hint : public Engine::Component, public IPopUp {
 public:
  void Init() override { Engine::Log::Error("Popup_Hint.Init is not implemented"); }
};

}  // namespace Ostrel::Trivane
