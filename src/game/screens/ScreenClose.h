// Closing a screen the way every screen does: the trigger "Off" on its animator, whose closing animation
// deactivates it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"

namespace Ostrel::Trivane {

inline void Fire_Off(Engine::GameObject& screen) {
  if (auto* animator = screen.GetComponent<Engine::Animator>())
    animator->SetTrigger("Off");
  else
    screen.SetActive(false);  // a screen laid out without an animator still closes
}

}  // namespace Ostrel::Trivane
