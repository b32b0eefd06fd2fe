// A placeholder screen that nothing opens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class Popup_Hint : public Engine::Component, public IPopUp {
 public:
  void Init() override { Engine::Log::Error("Popup_Hint.Init is not implemented"); }
};

}  // namespace Ostrel::Trivane
