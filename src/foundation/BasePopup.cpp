// Popup closing: the shrink, then the owner's callback; deactivation is left to the callback.
#include "foundation/BasePopup.h"

#include "engine/core/Log.h"

namespace OstrelBase::Base::Controller {

const char* TypeClosePopUpName(TypeClosePopUp t) {
  switch (t) {
    case TypeClosePopUp::ClickUpToClose:
      return "ClickUpToClose";
    case TypeClosePopUp::ClickButtonToClose:
      return "ClickButtonToClose";
    case TypeClosePopUp::None:
      return "None";
  }
  // Reached only by a value outside the three enumerators, such as one cast from an integer.
  return "None";
}

void BasePopup::Awake() {
  if (btnExit) {
    typeClosePopUp = TypeClosePopUp::ClickButtonToClose;
    btnExit->OnClick(*this, [this](UI::ButtonController*) { ClosePopUp(); });
  } else {
    typeClosePopUp = TypeClosePopUp::ClickUpToClose;
  }
}

// Tests the current type, not the one Awake chooses. That field starts as None, so a click is only
// logged until other code sets it to ClickUpToClose.
void BasePopup::OnPointerClick() {
  Ostrel::Engine::Log::Info(TypeClosePopUpName(currentTypeClosePopUp));
  if (currentTypeClosePopUp == TypeClosePopUp::ClickUpToClose) ClosePopUp();
}

void BasePopup::ClosePopUp() {
  ScaleTo(Vec3{0, 0, 0}, [this] {
    // The callback is looked up when the shrink ends, so one assigned while it runs is still
    // called.
    if (_callbackClosePopUp) _callbackClosePopUp();
  });
}

}  // namespace OstrelBase::Base::Controller
