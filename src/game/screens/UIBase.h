// Two plain close actions for a screen's controls or closing animation.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Ostrel::Trivane {

class UIBase : public Engine::Component {
 public:
  void Func_Disable() { Owner().SetActive(false); }
  void Func_Destroy() { GetWorld().Destroy(&Owner()); }
};

}  // namespace Ostrel::Trivane
