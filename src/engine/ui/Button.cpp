// Button clicks.
#include "engine/ui/Button.h"

namespace Ostrel::Engine {

void Button::OnPointerClick() {
  if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

}  // namespace Ostrel::Engine
