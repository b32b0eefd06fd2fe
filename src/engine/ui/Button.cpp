// Button clicks.
#include "engine/ui/Button.h"

#include "engine/Runtime.h"

namespace Ostrel::Engine {

// Turns a click into the button's sound and then its listeners, provided the button is
// interactable, active and enabled.
void Button::OnPointerClick() {
  if (!interactable || !IsActiveAndEnabled()) return;
  if (!clickClip.empty()) GetRuntime().Audio().PlayOneShot(clickClip, 1.0f);
  onClick.Invoke();
}

}  // namespace Ostrel::Engine
