// Closing a screen the way every screen does: the trigger "Off" on its animator, whose closing animation
// deactivates it.
#pragma once

#include "platform/GameObject.h"
#include "platform/ui/Animator.h"

namespace Ostrel::Trivane {

inline void Fire_Off(Engine::GameObject& screen) {
  if (auto* animator = screen.GetComponent<Engine::Animator>())
    animator->SetTrigger("Off");
  else
    screen.SetActive(false);  // a screen laid out without an animator still closes
}

}  // namespace Ostrel::Trivane
